#pragma once
// Where the user's folders are: the documents folder (XDG user-dirs, else $HOME/Documents)
// and the per-user cache folder of the application.
#include <filesystem>

namespace orbisk {

// Throws StudioError (Filesystem) when the home folder cannot be told.
std::filesystem::path documentsDir();
std::filesystem::path cacheDir();

}  // namespace orbisk
