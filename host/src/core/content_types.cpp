/*
 * Finds the content type by comparing the end of the lower-cased path with a fixed table and
 * returning the first match. Only the suffix counts, so a bare file name and a full path give the
 * same answer.
 */
#include "core/content_types.hpp"

#include <string_view>
#include <utility>

#include "core/text.hpp"

namespace orbisk {

std::string contentTypeFor(const std::string& path) {
    // Extensions must be lower case and keep their dot, or the comparison below cannot match them
    // properly. No entry is a suffix of another (".mjs" does not end in ".js"), so their order is
    // free.
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"},  {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},          {".svg", "image/svg+xml"},
        {".png", "image/png"},                  {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},                {".webp", "image/webp"},
        {".gif", "image/gif"},                  {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},               {".woff", "font/woff"},
        {".wasm", "application/wasm"},          {".txt", "text/plain; charset=utf-8"},
        {".mp4", "video/mp4"},                  {".webm", "video/webm"},
        {".mp3", "audio/mpeg"},                 {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},                  {".m4a", "audio/mp4"},
        {".pdf", "application/pdf"},            {".glb", "model/gltf-binary"},
        {".gltf", "model/gltf+json"},
    };
    const std::string lower = asciiLower(path);
    for (const auto& [extension, type] : kTypes) {
        std::string_view ext(extension);
        // The size test comes first because the subtraction is unsigned: for "a" and ".js", 1 - 3
        // would wrap round and compare would throw.
        if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0) return type;
    }
    return "application/octet-stream";
}

}  // namespace orbisk
