/*
 * Reads the text of HTTP requests (request line, headers, escaped path, Host and Range values) and
 * formats the Content-Range answer. Small helpers hold the shared rules: ASCII-only case folding,
 * trimming of blanks and digit-only numbers. The HttpRequest methods return views into the
 * received bytes, so that buffer must stay unchanged while a result is in use. Bad input is
 * reported through the return value, and output arguments count only after success, since some are
 * written before the last check.
 */
#include "net/http_request.hpp"

#include <charconv>

namespace orbisk {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal number of at most 19 digits (no sign, no blanks).
bool parseNumber(std::string_view text, std::uint64_t& out) {
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so the
    // multiplication below cannot overflow. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 19) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// Whether a comma-separated header value lists `token` (ASCII case ignored).
bool listsToken(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        // Without a comma, substr takes the whole remainder, so the last token is compared before
        // the loop ends.
        if (equalsIgnoringCase(trim(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
    std::string_view rest = headerLines;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // The last line may lack a line feed. npos + 1 would wrap to 0 and read the same line
        // forever, hence the separate case.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && equalsIgnoringCase(trim(line.substr(0, colon)), name)) {
            // Only the first colon separates, so a value such as "localhost:8080" keeps its own;
            // trim also drops the carriage return left at the line's end.
            return trim(line.substr(colon + 1));
        }
    }
    return std::nullopt;
}

bool HttpRequest::splitRequestLine(std::string_view& method, std::string_view& target, std::string_view& version) const {
    const std::string_view line = requestLine;
    const std::size_t first = line.find(' ');
    if (first == std::string_view::npos || first == 0) return false;
    const std::size_t second = line.find(' ', first + 1);
    if (second == std::string_view::npos || second == first + 1) return false;
    method = line.substr(0, first);
    target = line.substr(first + 1, second - first - 1);
    version = line.substr(second + 1);
    // A third blank fails here as well: "GET /a b HTTP/1.1" leaves "b HTTP/1.1" as the version,
    // which is too long.
    return version.size() == 8 && version.substr(0, 7) == "HTTP/1." && (version[7] == '0' || version[7] == '1');
}

bool HttpRequest::asksToKeepAlive() const {
    std::string_view method, target, version;
    if (endedByClose || !splitRequestLine(method, target, version)) return false;
    const std::optional<std::string_view> connection = header("connection");
    // "close" wins when both tokens are listed. A missing header also means closing, even for
    // HTTP/1.1, where staying open is the protocol's default.
    if (!connection || !listsToken(*connection, "keep-alive") || listsToken(*connection, "close")) return false;
    // A body would have to be read past before the next request; such requests close instead.
    if (header("transfer-encoding")) return false;
    const std::optional<std::string_view> length = header("content-length");
    // Compared as text, so an unusual zero such as "00" counts as a body and the connection
    // closes.
    return !length || *length == "0";
}

bool percentDecodePath(std::string_view encoded, std::string& out) {
    // Cutting before decoding keeps an escaped "%3F" in the path as a question mark, while a raw
    // one ends it.
    encoded = encoded.substr(0, encoded.find_first_of("?#"));
    out.clear();
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char byte = encoded[i];
        if (byte == '%') {
            const int high = i + 1 < encoded.size() ? hexValue(encoded[i + 1]) : -1;
            const int low = i + 2 < encoded.size() ? hexValue(encoded[i + 2]) : -1;
            if (high < 0 || low < 0) return false;
            // For "%41" this gives 4 * 16 + 1 = 65, the letter A. The result is not decoded again,
            // so "%2541" becomes "%41".
            byte = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so a raw NUL and "%00" are both refused.
        if (byte == '\0') return false;
        out += byte;
    }
    return true;
}

std::optional<std::string> percentDecodePath(std::string_view encoded) {
    std::string out;
    if (!percentDecodePath(encoded, out)) return std::nullopt;
    return out;
}

bool isLoopbackHost(std::string_view host, std::uint16_t port) {
    for (std::string_view name : {std::string_view("127.0.0.1"), std::string_view("localhost"), std::string_view("[::1]")}) {
        if (host.size() < name.size() || !equalsIgnoringCase(host.substr(0, name.size()), name)) continue;
        const std::string_view rest = host.substr(name.size());
        if (rest.empty()) return true;
        std::uint64_t number = 0;
        // What follows the name must be a colon and the port, so "localhost.example" fails despite
        // its matching start. For port 8080, ":8080" passes while ":" and ":08080" do not. Six
        // characters are the colon and the five digits of the largest port.
        return rest.size() > 1 && rest.size() <= 6 && rest[0] == ':' && rest[1] != '0' &&
               parseNumber(rest.substr(1), number) && number == port;
    }
    return false;
}

RangeAnswer parseRangeHeader(std::optional<std::string_view> header, std::uint64_t size, ByteRange& range) {
    if (!header) return RangeAnswer::Whole;
    std::string_view text = trim(*header);
    constexpr std::string_view unit = "bytes=";
    if (text.size() < unit.size() || !equalsIgnoringCase(text.substr(0, unit.size()), unit)) return RangeAnswer::Whole;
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
        // Of 1000 bytes, "-200" gives 800 to 999, and "-5000" gives the whole file as 0 to 999.
        // Size 0 has already returned, so size - 1 cannot wrap.
        range.first = last >= size ? 0 : size - last;
        range.last = size - 1;
        return RangeAnswer::Partial;
    }
    if (!parseNumber(firstText, first)) return RangeAnswer::Whole;
    if (lastText.empty()) {
        // "500-" runs to the end of the file. For an empty file the 0 is never used, because the
        // check of first against size below rejects any start.
        last = size == 0 ? 0 : size - 1;
    } else if (!parseNumber(lastText, last) || last < first) {
        // A reversed range such as "9-5" is treated as malformed, before the size is considered,
        // and gets the whole file.
        return RangeAnswer::Whole;
    }
    if (first >= size) return RangeAnswer::Unsatisfiable;
    range.first = first;
    // Of 1000 bytes, "900-4999" becomes 900 to 999. Here first is below size, so size is at least
    // 1.
    range.last = last >= size ? size - 1 : last;
    return RangeAnswer::Partial;
}

std::string contentRangeHeader(RangeAnswer answer, const ByteRange& range, std::uint64_t size) {
    std::string text = "bytes ";
    if (answer == RangeAnswer::Unsatisfiable) {
        text += "*";
    } else {
        appendDecimal(text, range.first);
        text += '-';
        appendDecimal(text, range.last);
    }
    text += '/';
    appendDecimal(text, size);
    return text;
}

void appendDecimal(std::string& out, std::uint64_t value) {
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room. It writes no
    // terminating NUL, so the length comes from result.ptr.
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

}  // namespace orbisk
