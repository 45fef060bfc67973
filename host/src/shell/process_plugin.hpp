#pragma once
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

// process.exit(code) and process.relaunch().
void installProcessPlugin(ShellEnvironment& environment);

// Ends the application cleanly once the current callback has returned: the main window is destroyed,
// which ends the main loop, and runApplication then returns code.
void quitApplication(ShellEnvironment& environment, int code);

}  // namespace orbisk::shell
