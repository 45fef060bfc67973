#pragma once
// Reading and writing project documents and their recovery snapshots. The host stores and
// returns the editor's text exactly; it never parses the document.
#include <string>

#include "core/command_table.hpp"

namespace orbisk {

struct ProjectFile {
    std::string path;
    std::string contents;
};

Json toJson(const ProjectFile& file);

// Whether the last component of a path names a recovery snapshot ("<name>.recovery.json", any case).
bool isRecoverySnapshotName(const std::string& path);

ProjectFile loadProjectFile(const std::string& path);
ProjectFile saveProjectFile(const std::string& path, const std::string& contents);
void deleteRecoveryFile(const std::string& path);

void registerProjectFileCommands(CommandTable& table);

}  // namespace orbisk
