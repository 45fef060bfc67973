// Every command the host registers: one line per feature unit. A new command is a unit in its
// feature folder plus one line here; a name registered twice stops start-up with a logic_error.
#include "app/command_registry.hpp"

#include "app/app_commands.hpp"
#include "assets/project_assets.hpp"
#include "export/export_package.hpp"
#include "imports/chunked_import.hpp"
#include "pictures/picture_commands.hpp"
#include "preview/preview_commands.hpp"
#include "project_files/project_files.hpp"
#include "projects/project_folders.hpp"
#include "projects/projects_root.hpp"

namespace orbisk {

CommandTable buildCommandTable() {
    CommandTable table;
    registerAppCommands(table);
    registerProjectsRootCommands(table);
    registerProjectFolderCommands(table);
    registerProjectFileCommands(table);
    registerAssetCommands(table);
    registerImportCommands(table);
    registerExportCommands(table);
    registerPreviewCommands(table);
    registerPictureCommands(table);
    return table;
}

}  // namespace orbisk
