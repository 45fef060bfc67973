#pragma once
// Listing, creating and deleting the project folders inside the projects root.
#include <string>
#include <vector>

#include "core/command_table.hpp"

namespace orbisk {

struct ProjectSummary {
    std::string path;
    std::string name;
    std::uint64_t sceneCount = 0;
    std::uint64_t updatedAt = 0;
};

Json toJson(const ProjectSummary& summary);

std::vector<ProjectSummary> listProjects();
// The folder name for a project called `name`: lower-case ASCII letters and digits joined by single dashes.
std::string projectSlug(const std::string& name);
std::string createProjectFolder(const std::string& name);
void deleteProjectFolder(const std::string& projectFilePath);

void registerProjectFolderCommands(CommandTable& table);

}  // namespace orbisk
