#pragma once
// Files dropped on the window: the page's drop event gives it the files' names, sizes and bytes, but
// not where they are. The listener notes the paths GTK hands over with a drop, so the page can have
// the host copy a dropped file from disk (as for a file chosen in the dialog) instead of sending it.
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

void installDropListener(ShellEnvironment& environment);

}  // namespace orbisk::shell
