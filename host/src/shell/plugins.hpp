#pragma once
// The shell's plug-in operations (dialog, process, updater) as the page reaches them:
// window.__SHELL__.<group>.<operation>(args). Each runs on the GTK main thread and answers once.
#include <functional>
#include <map>
#include <string>

#include "core/command_table.hpp"

namespace orbisk::shell {

using PluginReply = std::function<void(CommandOutcome)>;
using PluginOperation = std::function<void(const Json& arguments, PluginReply reply)>;

class PluginRegistry {
public:
    // Throws std::logic_error when group.operation is already registered.
    void add(const std::string& group, const std::string& operation, PluginOperation run);
    // Unknown operations answer with an error; the page's promise rejects with its text.
    void call(const std::string& group, const std::string& operation, const Json& arguments, PluginReply reply) const;

private:
    std::map<std::string, PluginOperation> operations_;
};

}  // namespace orbisk::shell
