// The complete set of commands the host registers, group by group.
#include "core/app_commands.hpp"
#include "core/command_table.hpp"
#include "projects/project_folders.hpp"

namespace orbisk {

CommandTable buildCommandTable() {
    CommandTable table;
    registerAppCommands(table);
    registerProjectFolderCommands(table);
    return table;
}

}  // namespace orbisk
