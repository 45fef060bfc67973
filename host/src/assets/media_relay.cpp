/*
 * Serves local media files over HTTP on the loopback address. Starting draws a random secret and
 * opens the server, whose handler then checks the request line, Host, secret, method and path in
 * that order before any file is opened. A refusal is a head without a body. A good answer is a
 * head plus an open file and a byte span, which the server sends on its own. The base address
 * holds the port and secret, so it is usable only after starting.
 */
#include "assets/media_relay.hpp"

#include <sodium.h>

#include <optional>
#include <string_view>
#include <utility>

#include "core/content_types.hpp"
#include "core/studio_error.hpp"
#include "core/unique_fd.hpp"

namespace orbisk {
namespace {

void addHeader(std::string& out, std::string_view name, std::string_view value) {
    out += name;
    out += ": ";
    out += value;
    out += "\r\n";
}

void statusLine(std::string& out, int status, std::string_view reason) {
    out += "HTTP/1.1 ";
    appendDecimal(out, static_cast<std::uint64_t>(status));
    out += ' ';
    out += reason;
    out += "\r\n";
}

void endHead(std::string& out) { out += "Connection: close\r\n\r\n"; }

// The explicit zero length tells the client that no body follows.
void refuse(HttpAnswer& answer, int status, std::string_view reason) {
    statusLine(answer.bytes, status, reason);
    addHeader(answer.bytes, "Content-Length", "0");
    endHead(answer.bytes);
}

}  // namespace

MediaRelay::MediaRelay(const AssetScope& scope, std::string editorOrigin, HttpServerOptions options)
    : scope_(scope), editorOrigin_(std::move(editorOrigin)), options_(options) {}

// The handler holds `this`, so the server goes before the members that the handler reads.
MediaRelay::~MediaRelay() { server_.reset(); }

HttpServerOptions MediaRelay::relayOptions() {
    HttpServerOptions options;
    options.ioThreads = 1;
    options.maxConnections = 256;
    return options;
}

void MediaRelay::start() {
    if (sodium_init() < 0) throw StudioError::filesystem("The random number source could not be started");
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    // Two hex digits for each of the 16 bytes plus the terminating NUL, 33 in all.
    char hex[sizeof random * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    secret_ = hex;
    // The secret must be set before this call, because requests may arrive on the server's thread
    // as soon as it listens. The port is known only afterwards.
    server_ = HttpServer::start([this](const HttpRequest& request, HttpAnswer& answer) { this->answer(request, answer); },
                                options_);
    port_ = server_->port();
}

std::string MediaRelay::baseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + secret_; }

void MediaRelay::answer(const HttpRequest& request, HttpAnswer& answer) const {
    std::string_view method, target, version;
    if (request.endedByClose || !request.splitRequestLine(method, target, version)) {
        return refuse(answer, 400, "Bad Request");
    }

    // Only this host name: a page elsewhere that rebinds its own name to 127.0.0.1 is turned away.
    const std::optional<std::string_view> host = request.header("host");
    if (!host || *host != "127.0.0.1:" + std::to_string(port_)) return refuse(answer, 403, "Forbidden");

    const std::string prefix = "/" + secret_ + "/";
    // The size is checked first because the comparison reads the full prefix length from both
    // sides. It takes the same time wherever the first difference lies, so timing tells nothing
    // about the secret.
    if (target.size() <= prefix.size() || sodium_memcmp(target.data(), prefix.data(), prefix.size()) != 0) {
        return refuse(answer, 404, "Not Found");
    }
    const bool headOnly = method == "HEAD";
    if (method != "GET" && !headOnly) {
        statusLine(answer.bytes, 405, "Method Not Allowed");
        addHeader(answer.bytes, "Allow", "GET, HEAD");
        addHeader(answer.bytes, "Content-Length", "0");
        return endHead(answer.bytes);
    }
    // Starting one character early keeps the slash: "/<secret>/home/a.mp4" gives "/home/a.mp4".
    const std::optional<std::string> path = percentDecodePath(target.substr(prefix.size() - 1));
    if (!path) return refuse(answer, 400, "Bad Request");

    ScopedFile file;
    switch (openScopedFile(scope_, *path, file)) {
        case ScopedOpen::NotFound: return refuse(answer, 404, "Not Found");
        case ScopedOpen::Refused: return refuse(answer, 403, "Forbidden");
        case ScopedOpen::Opened: break;
    }
    // Owns the descriptor from here on, so the early returns below close it.
    UniqueFd opened(file.fd);

    ByteRange range;
    const RangeAnswer ranged = parseRangeHeader(request.header("range"), file.size, range);
    if (ranged == RangeAnswer::Unsatisfiable) {
        statusLine(answer.bytes, 416, "Range Not Satisfiable");
        addHeader(answer.bytes, "Content-Range", contentRangeHeader(ranged, range, file.size));
        addHeader(answer.bytes, "Content-Length", "0");
        return endHead(answer.bytes);
    }
    std::string& out = answer.bytes;
    if (ranged == RangeAnswer::Partial) {
        statusLine(out, 206, "Partial Content");
    } else {
        statusLine(out, 200, "OK");
    }
    // The type follows the requested path, not the resolved one, so for a link the link's own name
    // decides.
    addHeader(out, "Content-Type", contentTypeFor(*path));
    addHeader(out, "Accept-Ranges", "bytes");
    addHeader(out, "Cache-Control", "no-store");
    addHeader(out, "X-Content-Type-Options", "nosniff");
    // Only an exact match of the editor's origin is echoed; for other origins the browser keeps
    // the content from being read by script.
    if (const auto origin = request.header("origin"); origin && *origin == editorOrigin_) {
        addHeader(out, "Access-Control-Allow-Origin", *origin);
        addHeader(out, "Vary", "Origin");
    }
    const std::uint64_t offset = ranged == RangeAnswer::Partial ? range.first : 0;
    // Both ends of a range are inclusive: bytes 100 to 199 are 199 - 100 + 1 = 100 bytes.
    const std::uint64_t length = ranged == RangeAnswer::Partial ? range.last - range.first + 1 : file.size;
    if (ranged == RangeAnswer::Partial) addHeader(out, "Content-Range", contentRangeHeader(ranged, range, file.size));
    std::string digits;
    appendDecimal(digits, length);
    addHeader(out, "Content-Length", digits);
    endHead(out);
    // HEAD gets the same head as GET, length included, but no file.
    if (headOnly) return;
    // The player hangs up on every seek; the server then stops sending and closes the file.
    answer.file = std::move(opened);
    answer.fileOffset = offset;
    answer.fileLength = length;
}

}  // namespace orbisk
