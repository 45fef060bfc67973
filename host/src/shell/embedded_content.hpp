#pragma once
// The editor's web files, compressed into the executable at build time.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orbisk::shell {

struct EmbeddedFile {
    const char* path;  // "/index.html", "/assets/index-<hash>.js", ...
    const unsigned char* data;
    std::size_t compressedSize;
    std::size_t size;
};

const std::vector<EmbeddedFile>& embeddedFiles();

// The file's bytes, or nothing when no embedded file has that path.
std::optional<std::string> embeddedFileBytes(const std::string& path);

}  // namespace orbisk::shell
