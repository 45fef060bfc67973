#pragma once
// The import scheme: the editor's page posts the raw bytes of one chunk of an import it began with
// begin_asset_import to orbisk-import://localhost/<import id>/<offset>. Only the editor's own origin,
// only running imports (their ids are unguessable), only bounded chunks at the expected offset.
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {

void installImportScheme(ShellEnvironment& environment);

}  // namespace orbisk::shell
