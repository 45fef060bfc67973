/*
 * Wraps libsodium's base64 for the standard padded variant. Decoding must consume the whole text;
 * when it does not, the text is scanned again just to word the error.
 */
#include "core/base64.hpp"

#include <sodium.h>

#include "core/studio_error.hpp"

namespace orbisk {
namespace {

bool isAlphabet(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// libsodium only says that decoding failed; this names the first problem for the author.
std::string describeProblem(std::string_view text) {
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '=') {
            ++padding;
            continue;
        }
        if (!isAlphabet(c)) return "Invalid symbol " + std::to_string(c) + ", offset " + std::to_string(i) + ".";
        if (padding > 0) return "Invalid padding";
    }
    // "QQ=" gives "Invalid padding", "QUJ" gives "Invalid input length".
    if (text.size() % 4 != 0) return padding > 0 ? "Invalid padding" : "Invalid input length";
    if (padding > 2) return "Invalid padding";
    // Symbols, length and padding all fit, so the last symbol has non-zero unused bits, as in
    // "QR==".
    return "Invalid last symbol";
}

}  // namespace

std::string decodeBase64(std::string_view text) {
    // Three bytes per four symbols plus room for a partial group, so decoding cannot fail for lack
    // of space: "QUJD" gets 6 and uses 3.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                               nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
    // Given an end pointer, libsodium can return 0 after stopping at a foreign symbol, so end must
    // be checked too.
    if (rc != 0 || end != text.data() + text.size()) throw StudioError::invalidAsset(describeProblem(text));
    out.resize(length);
    return out;
}

std::string encodeBase64(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();  // the terminating NUL
    return out;
}

}  // namespace orbisk
