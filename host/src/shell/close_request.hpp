#pragma once
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

// The main window's close request, which the page may answer.
//
// While the page has a close handler registered (window.__SHELL__.onCloseRequested), closing the
// window does not close it: the shell dispatches "orbisk-close-requested" on the page's window, the
// bridge script runs the handler, and the window closes only when the handler answers true. Further
// close requests while one is being answered are ignored, so the page's own dialog is not stacked.
// There is no timeout: a page that holds unsaved work decides (it may also end the application
// itself with process.exit). Without a handler, and whenever the page is gone (a new page load,
// a crashed web process), the window closes at once.
void installCloseRequest(ShellEnvironment& environment);

}  // namespace orbisk::shell
