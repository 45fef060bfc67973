#pragma once
// Whole-file reads and writes that report failures as the system words them (StudioError Filesystem).
#include <filesystem>
#include <string>
#include <string_view>

namespace orbisk {

std::string readFileBytes(const std::filesystem::path& file);

// Creates the file or truncates it, then writes the bytes.
void writeFileInPlace(const std::filesystem::path& file, std::string_view bytes);

// Replaces a file so that it is, at every moment and after any crash, either the old or the new text:
// writes a temporary file beside `target`, flushes it to the disk and renames it over `target`.
// A link at `target` is followed, so the file it leads to is the one replaced; an existing file's
// permissions are kept. On failure the old file is untouched.
void replaceFileContents(const std::filesystem::path& target, std::string_view contents);

}  // namespace orbisk
