/*
 * Works on UTF-8 byte by byte, without locale or outside tables. Trimming decodes code points on
 * the assumption that its input is valid, while isValidUtf8 checks strictly and lossyUtf8 builds
 * its repair on that check.
 */
#include "core/text.hpp"

#include <cstdint>

namespace orbisk {
namespace {

bool isWhiteSpace(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Decodes the UTF-8 sequence starting at `i` (the text comes from JSON, so it is valid).
std::uint32_t codePointAt(std::string_view s, std::size_t i, std::size_t& length) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length of the sequence.
    length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // A sequence cut off by the end of the text is taken as a single byte, which keeps the reads
    // below within bounds.
    if (i + length > s.size()) {
        length = 1;
        return c;
    }
    std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    // Each following byte adds six bits: C2 A0 gives 0x02 << 6 | 0x20 = 0xA0, the no-break space.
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
    // For " a b " first is 1, and last moves to 2 after 'a' and to 4 after 'b', leaving "a b". If
    // everything is blank, last stays equal to first and the result is empty.
    for (std::size_t i = first; i < text.size();) {
        std::size_t length;
        bool blank = isWhiteSpace(codePointAt(text, i, length));
        i += length;
        if (!blank) last = i;
    }
    return std::string(text.substr(first, last - first));
}

bool isValidUtf8(const std::string& s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms (C0 AF would be a second spelling of '/'), values above the
        // Unicode range, and surrogates such as ED A0 80, which is U+D800.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string lossyUtf8(const std::string& s) {
    if (isValidUtf8(s)) return s;
    std::string out;
    std::size_t i = 0, n = s.size();
    while (i < n) {
        // Take the longest valid sequence starting here, else one replacement character.
        std::size_t taken = 0;
        // Lengths are tried from short to long, and an incomplete sequence is never valid, so the
        // first hit is exactly one character. Without a hit only one byte is skipped: E2 82
        // followed by 'x' gives two replacement characters and then 'x'.
        for (std::size_t len = 1; len <= 4 && i + len <= n; ++len) {
            if (isValidUtf8(s.substr(i, len))) { taken = len; break; }
        }
        if (taken) { out.append(s, i, taken); i += taken; }
        else { out += "\xEF\xBF\xBD"; ++i; }
    }
    return out;
}

std::string pathText(const std::filesystem::path& path) { return lossyUtf8(path.string()); }

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte characters lie above this range, so UTF-8 text stays intact.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace orbisk
