#pragma once
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

// dialog.open, dialog.save, dialog.message, dialog.ask and dialog.confirm: native dialogs over the
// main window. Each answers when the author does; the main loop keeps running meanwhile.
void installDialogPlugin(ShellEnvironment& environment);

}  // namespace orbisk::shell
