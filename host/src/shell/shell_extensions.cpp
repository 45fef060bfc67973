#include "shell/shell_extensions.hpp"

#include "shell/process_plugin.hpp"

namespace orbisk::shell {

void installShellExtensions(ShellEnvironment& environment) {
    installProcessPlugin(environment);
}

}  // namespace orbisk::shell
