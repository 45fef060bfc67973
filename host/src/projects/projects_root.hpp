#pragma once
#include <filesystem>

namespace orbisk {

// The managed "Projects" folder inside "<documents>/Orbisk Studio", created when missing.
// A legacy "<documents>/Lumora" folder is moved into place once, when no current folder exists.
std::filesystem::path projectsRootDir();

}  // namespace orbisk
