// The HTTP rules the loopback servers and the file-address scheme share, without any socket.
#include "net/http_request.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orbisk;

// Header names match without regard to case and values lose the blanks around them, while their
// own case is kept.
TEST(HttpRequestRules, ReadsTheHead) {
    const std::string head = "Host: 127.0.0.1:8080\r\nconnection:  Keep-Alive \r\nX-Empty:\r\nRange: bytes=1-2\r\n";
    HttpRequest request{"GET /a HTTP/1.1", head};
    // The value itself contains a colon, so only the first one ends the header name.
    EXPECT_EQ(request.header("HOST"), "127.0.0.1:8080");
    EXPECT_EQ(request.header("Connection"), "Keep-Alive");
    // A header with no value gives an empty string, an absent one gives nullopt; callers can tell
    // them apart.
    EXPECT_EQ(request.header("x-empty"), "");
    EXPECT_EQ(request.header("range"), "bytes=1-2");
    EXPECT_EQ(request.header("origin"), std::nullopt);
    std::string_view method, target, version;
    EXPECT_TRUE(request.splitRequestLine(method, target, version));
    EXPECT_EQ(method, "GET");
    EXPECT_EQ(target, "/a");
    EXPECT_EQ(version, "HTTP/1.1");
    // In turn: no version, two spaces, a version other than 1.x, a single word, and nothing at
    // all. Each must be refused, not half filled in.
    for (const char* line : {"GET /a", "GET  /a HTTP/1.1", "GET /a HTTP/2", "nonsense", ""}) {
        EXPECT_FALSE((HttpRequest{line, ""}.splitRequestLine(method, target, version))) << line;
    }
}

// A connection is kept only if the client says so, no body would be left unread on it, and the
// request line is well formed.
TEST(HttpRequestRules, KeepsAliveOnlyWhenAskedAndWithoutBody) {
    struct Case {
        const char* line;
        const char* headers;
        // Passed on as the third field of HttpRequest; when set, it rules out keeping the
        // connection whatever the headers say.
        bool ended;
        bool keep;
    };
    // The Connection value is a list: keep-alive counts among other words, but close beside it
    // wins. HTTP/1.1 without the header is not kept, although the protocol would allow it. A
    // Content-Length of 0 means no body and is accepted; 5, or any Transfer-Encoding, is not.
    const Case cases[] = {
        {"GET / HTTP/1.1", "Connection: keep-alive\r\n", false, true},
        {"GET / HTTP/1.0", "Connection: Keep-Alive\r\n", false, true},
        {"GET / HTTP/1.1", "Connection: keep-alive, Upgrade\r\n", false, true},
        {"GET / HTTP/1.1", "Connection: keep-alive\r\nContent-Length: 0\r\n", false, true},
        {"GET / HTTP/1.1", "", false, false},
        {"GET / HTTP/1.1", "Connection: close\r\n", false, false},
        {"GET / HTTP/1.1", "Connection: keep-alive, close\r\n", false, false},
        {"GET / HTTP/1.1", "Connection: keep-alive\r\n", true, false},
        {"POST / HTTP/1.1", "Connection: keep-alive\r\nContent-Length: 5\r\n", false, false},
        {"POST / HTTP/1.1", "Connection: keep-alive\r\nTransfer-Encoding: chunked\r\n", false, false},
        {"GET /", "Connection: keep-alive\r\n", false, false},
    };
    for (const Case& c : cases) {
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((HttpRequest{c.line, c.headers, c.ended}.asksToKeepAlive()), c.keep) << c.line << " " << c.headers;
    }
}

TEST(HttpRequestRules, PercentDecodesPaths) {
    // Query and fragment are cut off, both cases of hex digits work, and a plus stays a plus.
    // Broken escapes and NUL bytes, encoded or raw, give nullopt. The last input is built with its
    // length, because a plain literal would end at the NUL.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"/assets/my%20photo.jpg?v=2#top", "/assets/my photo.jpg"},
        {"/%C3%A9.png", "/\xC3\xA9.png"},
        {"/%c3%a9.png", "/\xC3\xA9.png"},
        {"/a+b%2Fc", "/a+b/c"},
        {"/%2e%2e/x", "/../x"},  // decoding only: what a name may be is each server's rule
        {"/a%zz", std::nullopt},
        {"/a%2", std::nullopt},
        {"/a%", std::nullopt},
        {"/a%00.png", std::nullopt},
        {std::string("/a\0b", 4), std::nullopt},
    };
    for (const auto& [encoded, decoded] : cases) EXPECT_EQ(percentDecodePath(encoded), decoded) << encoded;
}

TEST(HttpRequestRules, KnowsTheLoopbackHostNames) {
    // The port may be absent, but if there is a colon it must be followed by exactly the server's
    // port: 8081, 08080 and an empty one all fail. Letter case does not matter; a trailing dot or
    // blank does.
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1:8080", true}, {"127.0.0.1", true}, {"localhost:8080", true}, {"LocalHost", true},
        {"[::1]:8080", true}, {"127.0.0.1:8081", false}, {"127.0.0.1:08080", false}, {"127.0.0.1:", false},
        {"localhost.:8080", false}, {"tour.example:8080", false}, {"127.0.0.1.nip.io:8080", false},
        {"127.0.0.2:8080", false}, {"", false}, {"localhost:8080 ", false},
    };
    for (const auto& [host, loopback] : cases) EXPECT_EQ(isLoopbackHost(host, 8080), loopback) << host;
}

TEST(HttpRequestRules, AnswersRangeRequests) {
    struct Case {
        const char* header;
        std::uint64_t size;
        RangeAnswer answer;
        // Both ends are inclusive, as in the header, and are compared for Partial answers only.
        std::uint64_t first, last;
    };
    // With 100 bytes, "-10" means the last ten, 90 to 99, and ends past the file are pulled back
    // to 99. A range that starts at or after the end, or asks for zero bytes, is Unsatisfiable.
    // Headers that are malformed, reversed, in another unit, too large for 64 bits or list several
    // ranges are ignored and get the Whole file. The last case would wrap to 0 in 32-bit
    // arithmetic.
    const Case cases[] = {
        {nullptr, 100, RangeAnswer::Whole, 0, 0},
        {"bytes=0-", 100, RangeAnswer::Partial, 0, 99},
        {"bytes=10-19", 100, RangeAnswer::Partial, 10, 19},
        {"Bytes=10-19", 100, RangeAnswer::Partial, 10, 19},
        {"bytes=90-200", 100, RangeAnswer::Partial, 90, 99},
        {"bytes=-10", 100, RangeAnswer::Partial, 90, 99},
        {"bytes=-200", 100, RangeAnswer::Partial, 0, 99},
        {"bytes=99-99", 100, RangeAnswer::Partial, 99, 99},
        {"bytes=100-", 100, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=-0", 100, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, RangeAnswer::Unsatisfiable, 0, 0},
        {"bytes=5-2", 100, RangeAnswer::Whole, 0, 0},
        {"bytes=0-1,5-6", 100, RangeAnswer::Whole, 0, 0},
        {"items=0-1", 100, RangeAnswer::Whole, 0, 0},
        {"bytes=abc", 100, RangeAnswer::Whole, 0, 0},
        {"bytes=99999999999999999999-", 100, RangeAnswer::Whole, 0, 0},
        {"bytes=4294967296-", 8589934592ull, RangeAnswer::Partial, 4294967296ull, 8589934591ull},
    };
    for (const Case& c : cases) {
        ByteRange range;
        // nullptr stands for a request without the header, so it is swapped for a word before
        // printing.
        EXPECT_EQ(parseRangeHeader(c.header, c.size, range), c.answer) << (c.header ? c.header : "(none)");
        if (c.answer == RangeAnswer::Partial) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.last, c.last) << c.header;
        }
    }
    EXPECT_EQ(contentRangeHeader(RangeAnswer::Partial, {10, 19}, 100), "bytes 10-19/100");
    // An unsatisfiable answer still tells the client the size, with a star in place of the range.
    EXPECT_EQ(contentRangeHeader(RangeAnswer::Unsatisfiable, {}, 100), "bytes */100");
}

