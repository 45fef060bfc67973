#include "shell/shell_extensions.hpp"

#include "shell/asset_scheme.hpp"
#include "shell/process_plugin.hpp"

namespace orbisk::shell {

void installShellExtensions(ShellEnvironment& environment) {
    installProcessPlugin(environment);
    installAssetScheme(environment);
}

}  // namespace orbisk::shell
