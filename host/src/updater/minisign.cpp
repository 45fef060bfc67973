/*
 * Decodes minisign keys and signatures from text and checks signed bytes against them with
 * libsodium. The parsers undo an outer base64 layer where there is one, split the text into lines
 * and copy fixed byte ranges into the structs. MinisignVerifier then takes the data through
 * update, in order, and gives its answer once from finish. Malformed input throws UpdateError,
 * whereas a signature that does not match is a false result.
 */
#include "updater/minisign.hpp"

#include <cstring>
#include <mutex>

#include "updater/update_error.hpp"

namespace orbisk::updater {
namespace {

void ensureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        // sodium_init returns 1 when the library is already running, so only a negative value is a
        // failure. A throw leaves the flag unset, and the next call tries again.
        if (sodium_init() < 0) throw UpdateError("The signature library could not start");
    });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Standard base64 with padding; nothing else may follow.
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    // Four characters hold three bytes, and the extra 3 leave room for an incomplete last group:
    // 56 characters get 45 bytes of space and decode to 42.
    out.assign(text.size() / 4 * 3 + 3, 0);
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, the decoder stops at the first foreign character without reporting an
    // error, so end must also be compared with the end of the text.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return false;
    }
    out.resize(length);
    return true;
}

// The views point into text, which must outlive them. Empty lines in the middle are kept, so line
// positions hold, but a final newline adds none: "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t at = text.find('\n', start);
        std::string_view line = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        result.push_back(line);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return result;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
// Ends in a space because parseSignature cuts off exactly this prefix, and the rest is signed
// data.
constexpr std::string_view kTrusted = "trusted comment: ";

MinisignPublicKey keyFromLine(std::string_view line) {
    std::vector<std::uint8_t> bytes;
    // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which gives the
    // offsets 2 and 10 below.
    if (!decodeBase64(trim(line), bytes) || bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd') {
        throw UpdateError("The update signing key is not a minisign public key");
    }
    MinisignPublicKey key;
    std::memcpy(key.keyId.data(), bytes.data() + 2, 8);
    std::memcpy(key.key.data(), bytes.data() + 10, 32);
    return key;
}

}  // namespace

MinisignPublicKey parsePublicKey(std::string_view text) {
    ensureSodium();
    text = trim(text);
    // 42 bytes make 14 groups of three, hence 56 base64 characters: the key line alone.
    if (text.size() == 56) return keyFromLine(text);
    std::vector<std::uint8_t> file;
    if (!decodeBase64(text, file)) throw UpdateError("The update signing key is not a minisign public key");
    auto fileLines = lines(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    if (fileLines.size() < 2 || fileLines[0].substr(0, kUntrusted.size()) != kUntrusted) {
        throw UpdateError("The update signing key is not a minisign public key");
    }
    return keyFromLine(fileLines[1]);
}

MinisignSignature parseSignature(std::string_view text) {
    ensureSodium();
    text = trim(text);
    std::vector<std::uint8_t> decoded;
    // Declared outside the branch because text and the line views taken from it point into this
    // string until the end.
    std::string plain;
    if (text.substr(0, kUntrusted.size()) != kUntrusted) {
        if (!decodeBase64(text, decoded)) throw UpdateError("The update signature is malformed");
        plain.assign(decoded.begin(), decoded.end());
        text = plain;
    }
    auto fileLines = lines(text);
    // The first line is tested again because text that was base64 has not had its decoded form
    // checked yet.
    if (fileLines.size() < 4 || fileLines[0].substr(0, kUntrusted.size()) != kUntrusted ||
        fileLines[2].substr(0, kTrusted.size()) != kTrusted) {
        throw UpdateError("The update signature is malformed");
    }
    std::vector<std::uint8_t> signature, global;
    // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature; the global
    // signature is 64 bytes with no header.
    if (!decodeBase64(trim(fileLines[1]), signature) || signature.size() != 74 || signature[0] != 'E' ||
        (signature[1] != 'D' && signature[1] != 'd') || !decodeBase64(trim(fileLines[3]), global) ||
        global.size() != 64) {
        throw UpdateError("The update signature is malformed");
    }
    MinisignSignature result;
    result.prehashed = signature[1] == 'D';
    std::memcpy(result.keyId.data(), signature.data() + 2, 8);
    std::memcpy(result.signature.data(), signature.data() + 10, 64);
    // Copied without trimming, since one changed space would make the global signature fail.
    result.trustedComment = std::string(fileLines[2].substr(kTrusted.size()));
    std::memcpy(result.globalSignature.data(), global.data(), 64);
    return result;
}

MinisignVerifier::MinisignVerifier(const MinisignPublicKey& key, MinisignSignature signature)
    : key_(key), signature_(std::move(signature)) {
    ensureSodium();
    // The digest length is fixed here and must be the same in finish.
    if (signature_.prehashed) crypto_generichash_init(&hashState_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void MinisignVerifier::update(const std::uint8_t* data, std::size_t size) {
    // The size test also covers an empty view, whose data pointer may be null.
    if (finished_ || size == 0) return;
    if (signature_.prehashed) crypto_generichash_update(&hashState_, data, size);
    else message_.insert(message_.end(), data, data + size);
}

bool MinisignVerifier::finish() {
    // The hash state can be finalised only once, so a second call returns false even after a first
    // that returned true.
    if (finished_) return false;
    finished_ = true;
    if (signature_.keyId != key_.keyId) return false;
    bool fileOk;
    if (signature_.prehashed) {
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash_final(&hashState_, digest.data(), digest.size());
        fileOk = crypto_sign_verify_detached(signature_.signature.data(), digest.data(), digest.size(), key_.key.data()) == 0;
    } else {
        fileOk = crypto_sign_verify_detached(signature_.signature.data(), message_.data(), message_.size(),
                                             key_.key.data()) == 0;
    }
    if (!fileOk) return false;
    // The global signature covers the file signature followed by the trusted comment.
    std::vector<std::uint8_t> global(signature_.signature.begin(), signature_.signature.end());
    // A comment of 20 bytes makes 84 bytes to check. Including the file signature ties the comment
    // to this file, so one taken from another signature does not pass.
    global.insert(global.end(), signature_.trustedComment.begin(), signature_.trustedComment.end());
    return crypto_sign_verify_detached(signature_.globalSignature.data(), global.data(), global.size(),
                                       key_.key.data()) == 0;
}

bool verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view bytes) {
    MinisignVerifier verifier(key, signature);
    verifier.update(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return verifier.finish();
}

}  // namespace orbisk::updater
