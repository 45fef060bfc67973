#pragma once
#include <string>

namespace orbisk {

// The content type for a file name, by its extension (ASCII case ignored); application/octet-stream otherwise.
std::string contentTypeFor(const std::string& path);

}  // namespace orbisk
