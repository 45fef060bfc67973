#pragma once
// minisign signatures (Ed25519, libsodium): public keys, signature files and their verification.
// Both signature algorithms are read: "ED" (the file's BLAKE2b-512 hash is signed; minisign's default)
// and the legacy "Ed" (the file itself is signed). The trusted comment is covered by the global signature.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

namespace orbisk::updater {

struct MinisignPublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
    bool prehashed = true;  // "ED"
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 64> signature{};
    std::string trustedComment;  // the text after "trusted comment: "
    std::array<std::uint8_t, 64> globalSignature{};
};

// The key as configured: the base64 text of the whole public key file (untrusted comment line and
// key line), or the key line alone ("RW..."). Throws UpdateError when it is neither.
MinisignPublicKey parsePublicKey(std::string_view text);

// A signature file's text, or the base64 text of the whole file (the form a release manifest carries).
// Throws UpdateError when it is malformed.
MinisignSignature parseSignature(std::string_view text);

// Feeds the signed bytes in pieces, so a large file never has to sit in memory for the prehashed form.
class MinisignVerifier {
public:
    MinisignVerifier(const MinisignPublicKey& key, MinisignSignature signature);
    void update(const std::uint8_t* data, std::size_t size);
    // True only when the key id matches and both the file signature and the trusted comment verify.
    bool finish();

private:
    MinisignPublicKey key_;
    MinisignSignature signature_;
    crypto_generichash_state hashState_{};
    std::vector<std::uint8_t> message_;          // legacy form only
    bool finished_ = false;
};

bool verifyMinisign(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view bytes);

}  // namespace orbisk::updater
