/*
 * Turns version text into a SemanticVersion and ranks two of them, keeping no state between calls.
 * isNewerVersion parses both texts and compares only when both are valid. The parser validates and
 * drops the build metadata, then separates the pre-release from the three core numbers. The
 * comparison relies on the parser having refused leading zeros in numeric identifiers.
 */
#include "updater/version.hpp"

#include <algorithm>
#include <charconv>

namespace orbisk::updater {
namespace {

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifierChars(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// A numeric part: digits without a leading zero (except "0" itself).
std::optional<std::uint64_t> number(std::string_view s) {
    if (!allDigits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    // from_chars reports a value beyond 64 bits as an error, so 18446744073709551616 is refused
    // here instead of wrapping to 0.
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and empty text gives one empty part, which the
// callers' checks then refuse. The views point into s and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::optional<SemanticVersion> parseVersion(std::string_view text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
    std::string_view core = text;
    std::string_view pre;
    // The '+' is looked for before the '-', because build metadata may hold hyphens: in
    // "1.0.0+a-b" the "-b" must not become a pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto part : split(text.substr(plus + 1), '.')) {
            if (!identifierChars(part)) return std::nullopt;
        }
        core = text.substr(0, plus);
    }
    if (auto dash = core.find('-'); dash != std::string_view::npos) {
        pre = core.substr(dash + 1);
        core = core.substr(0, dash);
        // "1.0.0-" has to fail here, since an empty pre is taken for a release further down.
        if (pre.empty()) return std::nullopt;
    }
    auto numbers = split(core, '.');
    if (numbers.size() != 3) return std::nullopt;
    SemanticVersion version;
    auto major = number(numbers[0]), minor = number(numbers[1]), patch = number(numbers[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    if (!pre.empty()) {
        for (auto part : split(pre, '.')) {
            if (!identifierChars(part) || (allDigits(part) && part.size() > 1 && part[0] == '0')) return std::nullopt;
            version.preRelease.emplace_back(part);
        }
    }
    return version;
}

int compareVersions(const SemanticVersion& a, const SemanticVersion& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    // A release follows its pre-releases.
    if (a.preRelease.empty() != b.preRelease.empty()) return a.preRelease.empty() ? 1 : -1;
    std::size_t n = std::min(a.preRelease.size(), b.preRelease.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& x = a.preRelease[i];
        const std::string& y = b.preRelease[i];
        bool xNumeric = allDigits(x), yNumeric = allDigits(y);
        if (xNumeric && yNumeric) {
            // Without leading zeros the longer number is the larger, so "9" precedes "10" by
            // length alone. Nothing is converted, so identifiers too long for 64 bits still
            // compare correctly.
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (x != y) return x < y ? -1 : 1;
        } else if (xNumeric != yNumeric) {
            return xNumeric ? -1 : 1;  // numeric identifiers come first
        } else if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // All shared identifiers are equal here, so the shorter list comes first: "alpha" precedes
    // "alpha.1".
    if (a.preRelease.size() != b.preRelease.size()) return a.preRelease.size() < b.preRelease.size() ? -1 : 1;
    return 0;
}

bool isNewerVersion(std::string_view candidate, std::string_view current) {
    auto a = parseVersion(candidate);
    auto b = parseVersion(current);
    return a && b && compareVersions(*a, *b) > 0;
}

}  // namespace orbisk::updater
