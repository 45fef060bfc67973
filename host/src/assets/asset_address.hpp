#pragma once
// The file-address scheme's rules without any window: which local path an address names, and
// which bytes a Range request asks for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk {

inline constexpr const char* kAssetScheme = "orbisk-asset";

// The local path of "orbisk-asset://localhost/<percent-encoded absolute path>" (query and fragment
// dropped); nullopt for another host, a malformed escape or an encoded NUL.
std::optional<std::string> assetPathFromAddress(const std::string& address);

// A percent-encoded path with its escapes decoded, up to any '?' or '#'; nullopt for a malformed
// escape or an encoded NUL.
std::optional<std::string> decodePercentEncodedPath(std::string_view encoded);

struct ByteRange {
    std::uint64_t first = 0;  // inclusive
    std::uint64_t last = 0;   // inclusive
};

enum class RangeAnswer { Whole, Partial, Unsatisfiable };

// Reads a Range header for a file of `size` bytes. A missing, malformed or multi-part header is
// answered with the whole file; a single satisfiable range with that part (clamped to the file).
RangeAnswer parseRangeHeader(const char* header, std::uint64_t size, ByteRange& range);

// "bytes <first>-<last>/<size>" for a partial answer, "bytes */<size>" for an unsatisfiable one.
std::string contentRangeHeader(RangeAnswer answer, const ByteRange& range, std::uint64_t size);

}  // namespace orbisk
