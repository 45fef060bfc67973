#include "imports/fast_base64.hpp"

#include <array>
#include <cstdint>

#include "core/base64.hpp"

namespace orbisk {
namespace {

constexpr unsigned char kBad = 0xFF;

constexpr std::array<unsigned char, 256> makeTable() {
    std::array<unsigned char, 256> table{};
    for (auto& entry : table) entry = kBad;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

constexpr auto kTable = makeTable();

// Each symbol's six bits already in place for its position in a group of four, so one group is
// four lookups and three ORs; a bad symbol sets bit 24, which no good group reaches.
constexpr std::array<std::uint32_t, 256> makeShifted(int shift) {
    std::array<std::uint32_t, 256> table{};
    for (std::size_t i = 0; i < 256; ++i) table[i] = kTable[i] == kBad ? (1u << 24) : (std::uint32_t{kTable[i]} << shift);
    return table;
}

constexpr auto kAt0 = makeShifted(18);
constexpr auto kAt1 = makeShifted(12);
constexpr auto kAt2 = makeShifted(6);
constexpr auto kAt3 = makeShifted(0);

}  // namespace

std::string decodeImportChunk(std::string_view text) {
    std::string out;
    decodeImportChunk(text, out);
    return out;
}

void decodeImportChunk(std::string_view text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return;
    }
    if (text.size() % 4 != 0) {
        out = decodeBase64(text);
        return;
    }
    std::size_t padding = 0;
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    out.resize(text.size() / 4 * 3 - padding);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* write = reinterpret_cast<unsigned char*>(out.data());
    const std::size_t whole = (text.size() - (padding ? 4 : 0)) / 4;
    std::uint32_t badGroups = 0;
    for (std::size_t i = 0; i < whole; ++i, in += 4, write += 3) {
        const std::uint32_t n = kAt0[in[0]] | kAt1[in[1]] | kAt2[in[2]] | kAt3[in[3]];
        badGroups |= n;
        write[0] = static_cast<unsigned char>(n >> 16);
        write[1] = static_cast<unsigned char>(n >> 8);
        write[2] = static_cast<unsigned char>(n);
    }
    unsigned bad = (badGroups >> 24) ? kBad : 0;
    if (padding) {
        const unsigned a = kTable[in[0]], b = kTable[in[1]];
        const unsigned c = padding == 1 ? kTable[in[2]] : 0;
        bad |= a | b | c;
        // Canonical padding: the bits the padding hides must be zero.
        if (padding == 2 && (b & 0x0F) != 0) bad |= kBad;
        if (padding == 1 && (c & 0x03) != 0) bad |= kBad;
        const unsigned n = (a << 18) | (b << 12) | (c << 6);
        write[0] = static_cast<unsigned char>(n >> 16);
        if (padding == 1) write[1] = static_cast<unsigned char>(n >> 8);
    }
    // Any value above 63 is the bad marker (0xFF): the text is not canonical base64.
    if (bad & 0xC0) out = decodeBase64(text);
}

}  // namespace orbisk
