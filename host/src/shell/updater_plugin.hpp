#pragma once
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

// updater.check, updater.download, updater.install and updater.downloadAndInstall. The network and
// disk work runs on its own thread; answers and progress events come back on the main thread.
void installUpdaterPlugin(ShellEnvironment& environment);

}  // namespace orbisk::shell
