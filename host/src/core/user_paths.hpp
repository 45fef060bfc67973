#pragma once
// Where the user's folders are: the documents folder (XDG user-dirs, else $HOME/Documents)
// and the application's per-user cache and data folders.
#include <filesystem>

namespace orbisk {

// Throws StudioError (Filesystem) when the home folder cannot be told.
std::filesystem::path documentsDir();
std::filesystem::path cacheDir();
// $XDG_DATA_HOME (else ~/.local/share) / the application id: what the application keeps for itself.
std::filesystem::path dataDir();

}  // namespace orbisk
