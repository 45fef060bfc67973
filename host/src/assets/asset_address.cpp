#include "assets/asset_address.hpp"

#include <cctype>
#include <string_view>

namespace orbisk {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A decimal number of at most 19 digits (no sign, no blanks).
bool parseNumber(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.size() > 19) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

std::optional<std::string> decodePercentEncodedPath(std::string_view encoded) {
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        int high = i + 1 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
        int low = i + 2 < encoded.size() ? hexValue(encoded[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0') return std::nullopt;
        path += byte;
        i += 2;
    }
    return path;
}

std::optional<std::string> assetPathFromAddress(const std::string& address) {
    const std::string prefix = std::string(kAssetScheme) + "://localhost/";
    if (address.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return decodePercentEncodedPath(std::string_view(address).substr(prefix.size() - 1));  // keep the leading '/'
}

RangeAnswer parseRangeHeader(const char* header, std::uint64_t size, ByteRange& range) {
    if (!header) return RangeAnswer::Whole;
    std::string_view text = trim(header);
    constexpr std::string_view unit = "bytes=";
    if (text.size() < unit.size()) return RangeAnswer::Whole;
    for (std::size_t i = 0; i < unit.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != unit[i]) return RangeAnswer::Whole;
    }
    text = trim(text.substr(unit.size()));
    // Several ranges at once are allowed to be answered with the whole file, which players never need.
    if (text.find(',') != std::string_view::npos) return RangeAnswer::Whole;
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return RangeAnswer::Whole;
    const std::string_view firstText = trim(text.substr(0, dash));
    const std::string_view lastText = trim(text.substr(dash + 1));
    std::uint64_t first = 0, last = 0;
    if (firstText.empty()) {
        // "-n": the last n bytes.
        if (!parseNumber(lastText, last)) return RangeAnswer::Whole;
        if (last == 0 || size == 0) return RangeAnswer::Unsatisfiable;
        range.first = last >= size ? 0 : size - last;
        range.last = size - 1;
        return RangeAnswer::Partial;
    }
    if (!parseNumber(firstText, first)) return RangeAnswer::Whole;
    if (lastText.empty()) {
        last = size == 0 ? 0 : size - 1;
    } else if (!parseNumber(lastText, last) || last < first) {
        return RangeAnswer::Whole;
    }
    if (first >= size) return RangeAnswer::Unsatisfiable;
    range.first = first;
    range.last = last >= size ? size - 1 : last;
    return RangeAnswer::Partial;
}

std::string contentRangeHeader(RangeAnswer answer, const ByteRange& range, std::uint64_t size) {
    if (answer == RangeAnswer::Unsatisfiable) return "bytes */" + std::to_string(size);
    return "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + std::to_string(size);
}

}  // namespace orbisk
