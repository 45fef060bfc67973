/*
 * Runs the install functions on the shared environment, whose view and context must already be
 * set: the import scheme registers on the context, and the drop listener connects to the view.
 */
#include "shell/shell_extensions.hpp"

#include "shell/asset_scheme.hpp"
#include "shell/close_request.hpp"
#include "shell/dialog_plugin.hpp"
#include "shell/drop_listener.hpp"
#include "shell/import_scheme.hpp"
#include "shell/process_plugin.hpp"
#include "shell/updater_plugin.hpp"

namespace orbisk::shell {

// Once per environment: a second call throws std::logic_error, as the updater operations are then
// already registered.
void installShellExtensions(ShellEnvironment& environment) {
    installUpdaterPlugin(environment);
    installProcessPlugin(environment);
    installDialogPlugin(environment);
    installCloseRequest(environment);
    installAssetScheme(environment);
    installImportScheme(environment);
    installDropListener(environment);
}

}  // namespace orbisk::shell
