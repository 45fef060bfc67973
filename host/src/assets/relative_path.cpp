/*
 * Trims Unicode white space from a path and accepts it only if it is relative and plain. The path
 * is cut at each '/', and one bad part refuses the whole. Callers must use the returned text,
 * which is the trimmed form that was checked.
 */
#include "assets/relative_path.hpp"

#include <cstdint>

#include "core/studio_error.hpp"

namespace orbisk {
namespace {

// The code points with the Unicode White_Space property. The zero-width space U+200B is not among
// them, so it is kept.
bool isWhiteSpace(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Decodes the UTF-8 sequence starting at `i` (the text comes from JSON, so it is valid).
std::uint32_t codePointAt(std::string_view s, std::size_t i, std::size_t& length) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // A sequence cut off by the end of the text counts as one byte, so nothing is read past the
    // end and the scans still advance.
    if (i + length > s.size()) {
        length = 1;
        return c;
    }
    // The lead byte gives its low bits and each following byte six more: E2 80 83 gives 2, then
    // 0x80, then 0x2003, an em space.
    std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

}  // namespace

std::string trimWhiteSpace(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size()) {
        std::size_t length;
        if (!isWhiteSpace(codePointAt(text, first, length))) break;
        first += length;
    }
    // Forward scan: the end of the last character that is not blank.
    std::size_t last = first;
    // Blanks inside the text stay, so " a b " gives "a b"; text that is all blank gives an empty
    // string.
    for (std::size_t i = first; i < text.size();) {
        std::size_t length;
        bool blank = isWhiteSpace(codePointAt(text, i, length));
        i += length;
        if (!blank) last = i;
    }
    return std::string(text.substr(first, last - first));
}

std::string validateExportRelativePath(const std::string& path) {
    const std::string trimmed = trimWhiteSpace(path);
    auto unsafe = [&path] { return StudioError::invalidAsset("Unsafe relative path in export package: " + path); };
    if (trimmed.empty() || trimmed.front() == '/' || trimmed.front() == '\\' ||
        trimmed.find(':') != std::string::npos) {
        throw unsafe();
    }
    std::size_t start = 0;
    while (true) {
        std::size_t slash = trimmed.find('/', start);
        std::string_view part = std::string_view(trimmed).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part covers "a//b" and a trailing slash as well. "assets/../x" is refused at
        // its second part.
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) throw unsafe();
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return trimmed;
}

}  // namespace orbisk
