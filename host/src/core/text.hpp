#pragma once
// Text helpers shared by every folder: UTF-8 checks and repair, Unicode trimming, ASCII case.
#include <filesystem>
#include <string>
#include <string_view>

namespace orbisk {

bool isValidUtf8(const std::string& bytes);
// The bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossyUtf8(const std::string& bytes);
// Text form of a path for JSON: bytes that are not valid UTF-8 become U+FFFD.
std::string pathText(const std::filesystem::path& path);

// Text with Unicode white space removed from both ends.
std::string trimWhiteSpace(std::string_view text);

// The text with ASCII letters lower-cased; other bytes unchanged.
std::string asciiLower(std::string_view text);

}  // namespace orbisk
