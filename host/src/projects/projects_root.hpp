#pragma once
#include <filesystem>

#include "core/command_table.hpp"

namespace orbisk {

// The managed "Projects" folder inside "<documents>/Orbisk Studio", created when missing.
// A legacy "<documents>/Lumora" folder is moved into place once, when no current folder exists.
std::filesystem::path projectsRootDir();

// get_projects_root_dir: the projects root as text.
void registerProjectsRootCommands(CommandTable& table);

}  // namespace orbisk
