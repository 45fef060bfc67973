/*
 * Keeps the operations in one map under the joined key "group.operation"; a call either passes its
 * reply on to the operation found or answers with an error at once.
 */
#include "shell/plugins.hpp"

#include <stdexcept>

namespace orbisk::shell {

void PluginRegistry::add(const std::string& group, const std::string& operation, PluginOperation run) {
    const std::string name = group + "." + operation;
    // Checked first because emplace would silently keep the earlier operation and drop the new
    // one.
    if (operations_.contains(name)) throw std::logic_error("plugin operation " + name + " is registered twice");
    operations_.emplace(name, std::move(run));
}

void PluginRegistry::call(const std::string& group, const std::string& operation, const Json& arguments,
                          PluginReply reply) const {
    auto it = operations_.find(group + "." + operation);
    if (it == operations_.end()) {
        CommandOutcome outcome;
        outcome.error = "plugin operation " + group + "." + operation + " not found";
        reply(std::move(outcome));
        return;
    }
    it->second(arguments, std::move(reply));
}

}  // namespace orbisk::shell
