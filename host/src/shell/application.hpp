#pragma once
// The desktop application: one main window with the editor's web view, the command bridge,
// the application scheme, and (with --automation) WebDriver control of that window.
#include <memory>

namespace orbisk::shell {

struct StartOptions {
    bool automation = false;  // lets WebKitWebDriver drive the main window
};

// Runs the event loop until the window closes; returns the process exit code.
// Prints "failed to run Orbisk Studio" and returns 1 when no window can be made.
int runApplication(int argc, char** argv, const StartOptions& options);

}  // namespace orbisk::shell
