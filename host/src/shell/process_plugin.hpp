#pragma once
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

// process.exit(code) and process.relaunch().
void installProcessPlugin(ShellEnvironment& environment);

}  // namespace orbisk::shell
