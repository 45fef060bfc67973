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

// Where the snapshot of a document without a project folder (never saved, or its folder deleted)
// is kept: one file in the application's data folder, since there is no project folder to hold it.
std::string unsavedRecoveryPath();

void registerProjectFileCommands(CommandTable& table);

}  // namespace orbisk
