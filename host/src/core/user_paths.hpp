#pragma once
// Where the user's folders are: the documents folder (XDG user-dirs, else $HOME/Documents)
// and the per-user cache folder of the application.
#include <filesystem>
#include <string>

namespace orbisk {

// Throws StudioError (Filesystem) when the home folder cannot be told.
std::filesystem::path documentsDir();
std::filesystem::path cacheDir();

// Text form of a path for JSON: bytes that are not valid UTF-8 become U+FFFD.
std::string pathText(const std::filesystem::path& path);
std::string lossyUtf8(const std::string& bytes);
bool isValidUtf8(const std::string& bytes);

}  // namespace orbisk
