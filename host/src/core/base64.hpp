#pragma once
// Base64 with the standard alphabet and canonical '=' padding, as files cross the command bridge.
#include <string>
#include <string_view>

namespace orbisk {

// The decoded bytes. Anything but canonical standard base64 (white space and line breaks included)
// throws StudioError (InvalidAsset) describing the first problem.
std::string decodeBase64(std::string_view text);

// The canonical standard base64 text of the bytes, padded with '='.
std::string encodeBase64(std::string_view bytes);

}  // namespace orbisk
