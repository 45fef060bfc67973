#pragma once
// What the shell adds beyond the window and the bridge: the plug-in operations and extra schemes.
// Each extension registers itself here, so the window code does not grow with every feature.
#include "shell/shell_environment.hpp"

namespace orbisk::shell {

void installShellExtensions(ShellEnvironment& environment);

}  // namespace orbisk::shell
