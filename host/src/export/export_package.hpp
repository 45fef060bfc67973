#pragma once
// Writing an export package: index.html, the project document copy, assets/ and plug-in files,
// and on request the zip archive beside the folder.
#include <string>

#include "core/command_table.hpp"

namespace orbisk {

// The trimmed name, or StudioError (InvalidAsset) "Unsafe file name in export package: <name as given>".
std::string validateExportFileName(const std::string& name);

// Runs one export from a decoded ExportPackageRequest (defaults filled) and returns the
// ExportPackageResponse. Throws StudioError at the first failure.
Json exportProjectPackage(const Json& request);

// Writes the package folder (everything but the archive); returns the trimmed project file name.
std::string writeExportPackage(const Json& request);

void registerExportCommands(CommandTable& table);

}  // namespace orbisk
