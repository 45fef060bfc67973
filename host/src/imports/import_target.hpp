#pragma once
// Where an import lands: the project's assets folder, under the stored name, opened for writing
// (created or truncated). Shared by the path copy and the chunked import, so both answer exactly
// like save_imported_asset.
#include <cstdint>
#include <filesystem>
#include <string>

#include "assets/project_assets.hpp"

namespace orbisk {

struct ImportTarget {
    std::filesystem::path path;
    std::string relativePath;
    int fd = -1;
};

// Finds the project folder (EmptyPath, NotJson), widens the asset scope, creates assets/ and opens
// the target. Throws StudioError. `source`, when given, is the file being copied: a target that is
// that very file is refused before anything is truncated.
struct SourceIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
ImportTarget openImportTarget(const std::string& projectPath, const std::string& fileName,
                              const SourceIdentity* source = nullptr);

// Writes all bytes; throws StudioError (Filesystem) on failure.
void writeAllBytes(int fd, const char* data, std::size_t size);

// Closes the file and reports the answer; on a failed close the error is thrown.
ImportedAsset finishImportTarget(ImportTarget& target, std::uint64_t sizeBytes);

// Closes and removes a target whose import did not finish.
void discardImportTarget(ImportTarget& target);

}  // namespace orbisk
