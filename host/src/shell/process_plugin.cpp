#include "shell/process_plugin.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orbisk::shell {
namespace {

std::string executablePath() {
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

void installProcessPlugin(ShellEnvironment& environment) {
    environment.plugins->add("process", "exit", [](const Json& arguments, PluginReply reply) {
        int code = arguments.is_object() && arguments.value("code", Json(0)).is_number_integer() ? arguments.value("code", 0) : 0;
        reply(CommandOutcome{true, nullptr, ""});
        std::exit(code);
    });
    environment.plugins->add("process", "relaunch", [](const Json&, PluginReply reply) {
        const std::string self = executablePath();
        if (self.empty()) {
            reply(CommandOutcome{false, nullptr, "The application could not find its own executable"});
            return;
        }
        reply(CommandOutcome{true, nullptr, ""});
        // Replace this process with a fresh copy of the same program (after an update it is the new one).
        execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
        std::exit(1);
    });
}

}  // namespace orbisk::shell
