#pragma once
// The file-address scheme: orbisk-asset://localhost/<percent-encoded absolute path> serves a local
// file to the web view when it lies inside the asset access scope, with Range support so that
// videos can seek. Everything else is refused.
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

void installAssetScheme(ShellEnvironment& environment);

}  // namespace orbisk::shell
