#pragma once
// Imported media inside a project folder's assets/ sub-folder, written from and read back as base64.
#include <cstdint>
#include <string>

#include "core/command_table.hpp"

namespace orbisk {

struct ImportedAsset {
    std::string absolutePath;
    std::string relativePath;
    std::uint64_t sizeBytes = 0;
};

Json toJson(const ImportedAsset& asset);

// The name an imported file is stored under: every character other than an ASCII letter, digit,
// '.', '-' or '_' becomes one '_', then '_' is trimmed from both ends; "asset.bin" if nothing is left.
std::string storedAssetName(const std::string& fileName);

ImportedAsset saveImportedAsset(const std::string& projectPath, const std::string& fileName,
                                const std::string& base64Contents);
// The file's bytes in base64.
std::string readProjectAsset(const std::string& projectPath, const std::string& relativePath);

void registerAssetCommands(CommandTable& table);

}  // namespace orbisk
