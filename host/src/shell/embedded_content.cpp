/*
 * Finds an embedded file by an exact match on its path and inflates it into a new string on each
 * call; nothing is cached.
 */
#include "shell/embedded_content.hpp"

#include <zlib.h>


namespace orbisk::shell {

std::optional<std::string> embeddedFileBytes(const std::string& path) {
    for (const EmbeddedFile& file : embeddedFiles()) {
        if (path != file.path) continue;
        // The recorded size must cover the whole inflated file: uncompress fails when its output
        // does not fit, and the caller then gets nothing.
        std::string out(file.size, '\0');
        uLongf length = static_cast<uLongf>(file.size);
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, file.data, static_cast<uLong>(file.compressedSize)) != Z_OK) {
            return std::nullopt;
        }
        return out;
    }
    return std::nullopt;
}

}  // namespace orbisk::shell
