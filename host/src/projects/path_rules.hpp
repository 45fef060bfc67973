#pragma once
// The two rules every project-file command applies to the paths it is given.
#include <string>

namespace orbisk {

// The path unchanged, or EmptyPath / NotJson.
std::string validateProjectJsonPath(const std::string& path);

// The folder that holds a project file ("." when the path has no parent at all).
std::string projectRootFromProjectFile(const std::string& path);

}  // namespace orbisk
