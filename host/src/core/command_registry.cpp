// The complete set of commands the host registers, group by group.
#include "assets/project_assets.hpp"
#include "core/app_commands.hpp"
#include "core/command_table.hpp"
#include "export/export_package.hpp"
#include "imports/chunked_import.hpp"
#include "preview/preview_commands.hpp"
#include "project_files/project_files.hpp"
#include "projects/project_folders.hpp"

namespace orbisk {

// Each group adds its commands to the same table, which is keyed by name, so the order of these
// calls does not affect lookup. A duplicate name makes CommandTable::add throw, and that exception
// leaves this function uncaught.
CommandTable buildCommandTable() {
    CommandTable table;
    registerAppCommands(table);
    registerProjectFolderCommands(table);
    registerProjectFileCommands(table);
    registerAssetCommands(table);
    registerImportCommands(table);
    registerExportCommands(table);
    registerPreviewCommands(table);
    return table;
}

}  // namespace orbisk
