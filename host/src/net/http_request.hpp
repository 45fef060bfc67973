#pragma once
// The HTTP rules both loopback servers (the preview server and the media relay) and the file-address
// scheme share: reading a request head, percent-decoding a target, Range requests and the Host check.
// Everything works on views into the received bytes, so answering a request allocates nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk {

// One request head as received: the request line, then the header lines up to the empty line.
struct HttpRequest {
    std::string_view requestLine;  // without its line end
    std::string_view headerLines;  // every line after the request line, line ends included
    bool endedByClose = false;     // the stream ended before the empty line

    // The value of the first header of that name (ASCII case ignored), blanks around it trimmed.
    std::optional<std::string_view> header(std::string_view name) const;
    // "GET /x HTTP/1.1" split at its two single blanks; false when the line is not of that form.
    bool splitRequestLine(std::string_view& method, std::string_view& target, std::string_view& version) const;
    // The client asked for the connection to stay open ("Connection: keep-alive", HTTP/1.x) and sent
    // no body, so the next request starts right after this head.
    bool asksToKeepAlive() const;
};

// Decodes a request target's path (up to any '?' or '#') into `out`: each '%' followed by two
// hexadecimal digits becomes that byte, everything else stays as it is. False for a malformed
// escape or a NUL byte, which would silently cut the path short in every system call.
bool percentDecodePath(std::string_view encoded, std::string& out);
std::optional<std::string> percentDecodePath(std::string_view encoded);

// A Host header naming this machine's loopback interface: "127.0.0.1", "localhost" or "[::1]",
// with no port or exactly `port`. A page whose own name was rebound to 127.0.0.1 sends its name.
bool isLoopbackHost(std::string_view host, std::uint16_t port);

struct ByteRange {
    std::uint64_t first = 0;  // inclusive
    std::uint64_t last = 0;   // inclusive
};

enum class RangeAnswer { Whole, Partial, Unsatisfiable };

// Reads a Range header for a file of `size` bytes. A missing, malformed or multi-part header is
// answered with the whole file; a single satisfiable range with that part (clamped to the file).
RangeAnswer parseRangeHeader(std::optional<std::string_view> header, std::uint64_t size, ByteRange& range);
inline RangeAnswer parseRangeHeader(const char* header, std::uint64_t size, ByteRange& range) {
    return parseRangeHeader(header ? std::optional<std::string_view>(header) : std::nullopt, size, range);
}

// "bytes <first>-<last>/<size>" for a partial answer, "bytes */<size>" for an unsatisfiable one.
std::string contentRangeHeader(RangeAnswer answer, const ByteRange& range, std::uint64_t size);

// Appends the decimal digits of `value` (no allocation beyond `out`'s own growth).
void appendDecimal(std::string& out, std::uint64_t value);

}  // namespace orbisk
