#pragma once
// The rule for relative paths inside a project or package folder: '/'-separated plain names only.
#include <string>

#include "core/text.hpp"

namespace orbisk {

// The trimmed path, or StudioError (InvalidAsset) "Unsafe relative path in export package: <path as given>".
std::string validateExportRelativePath(const std::string& path);

}  // namespace orbisk
