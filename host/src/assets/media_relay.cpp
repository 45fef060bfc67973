#include "assets/media_relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_address.hpp"
#include "core/content_types.hpp"
#include "core/studio_error.hpp"

namespace orbisk {
namespace {

constexpr std::size_t kMaxHeadBytes = 16 * 1024;
constexpr int kMaxConnections = 32;
constexpr std::size_t kChunkBytes = 256 * 1024;

struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case

    const std::string* header(std::string_view name) const {
        for (const auto& [key, value] : headers) {
            if (key == name) return &value;
        }
        return nullptr;
    }
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The request head, up to the blank line; nullopt when the peer sends too much, too slowly or nothing.
std::optional<Request> readRequest(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxHeadBytes) return std::nullopt;
        ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    head.resize(head.find("\r\n\r\n"));

    Request request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = std::string_view(head).substr(0, lineEnd);
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.substr(second + 1).rfind("HTTP/1.", 0) != 0) return std::nullopt;
    request.method = std::string(line.substr(0, first));
    request.target = std::string(line.substr(first + 1, second - first - 1));
    while (lineEnd != std::string::npos) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view field = std::string_view(head).substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name(trim(field.substr(0, colon)));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers.emplace_back(std::move(name), std::string(trim(field.substr(colon + 1))));
    }
    return request;
}

bool sendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

struct Answer {
    int status;
    const char* reason;
    std::vector<std::pair<std::string, std::string>> headers;

    std::string head() const {
        std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
        for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
        return text + "Connection: close\r\n\r\n";
    }
};

void refuse(int connection, int status, const char* reason) {
    sendAll(connection, Answer{status, reason, {{"Content-Length", "0"}}}.head());
}

// Streams `length` bytes of the file from `offset`; stops when the player hangs up (it does on every seek).
void sendFileRange(int connection, int fd, std::uint64_t offset, std::uint64_t length) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunkBytes)));
    while (length > 0) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        ssize_t n = ::pread(fd, buffer.data(), wanted, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a read error or a file that shrank: the short answer tells the player
        if (!sendAll(connection, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
}

}  // namespace

MediaRelay::MediaRelay(const AssetScope& scope, std::string editorOrigin)
    : scope_(scope), editorOrigin_(std::move(editorOrigin)) {}

MediaRelay::~MediaRelay() {
    stopping_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);  // wakes the acceptor's poll at once
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) ::close(listener_);
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return connections_ == 0; });
}

void MediaRelay::start() {
    if (sodium_init() < 0) throw StudioError::filesystem("The random number source could not be started");
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    char hex[sizeof random * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    secret_ = hex;

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw StudioError::fromErrno(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(listener_);
        listener_ = -1;
        throw StudioError::fromErrno(error);
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

std::string MediaRelay::baseAddress() const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + secret_; }

void MediaRelay::acceptLoop() {
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0) continue;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        {
            std::lock_guard lock(mutex_);
            if (connections_ >= kMaxConnections) {
                ::close(connection);
                continue;
            }
            ++connections_;
        }
        // A stalled peer cannot hold a thread for long.
        timeval receive{15, 0}, send{30, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive);
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send);
        std::thread([this, connection] {
            serve(connection);
            ::close(connection);
            std::lock_guard lock(mutex_);
            if (--connections_ == 0) idle_.notify_all();
        }).detach();
    }
}

void MediaRelay::serve(int connection) {
    const std::optional<Request> request = readRequest(connection);
    if (!request) return refuse(connection, 400, "Bad Request");

    // Only this host name: a page elsewhere that rebinds its own name to 127.0.0.1 is turned away.
    const std::string* host = request->header("host");
    if (!host || *host != "127.0.0.1:" + std::to_string(port_)) return refuse(connection, 403, "Forbidden");

    const std::string prefix = "/" + secret_ + "/";
    const std::string& target = request->target;
    if (target.size() <= prefix.size() ||
        sodium_memcmp(target.data(), prefix.data(), prefix.size()) != 0) {
        return refuse(connection, 404, "Not Found");
    }
    const bool headOnly = request->method == "HEAD";
    if (request->method != "GET" && !headOnly) {
        sendAll(connection, Answer{405, "Method Not Allowed", {{"Allow", "GET, HEAD"}, {"Content-Length", "0"}}}.head());
        return;
    }
    const std::optional<std::string> path = decodePercentEncodedPath(std::string_view(target).substr(prefix.size() - 1));
    if (!path) return refuse(connection, 400, "Bad Request");

    ScopedFile file;
    switch (openScopedFile(scope_, *path, file)) {
        case ScopedOpen::NotFound: return refuse(connection, 404, "Not Found");
        case ScopedOpen::Refused: return refuse(connection, 403, "Forbidden");
        case ScopedOpen::Opened: break;
    }

    ByteRange range;
    const std::string* rangeHeader = request->header("range");
    const RangeAnswer answer = parseRangeHeader(rangeHeader ? rangeHeader->c_str() : nullptr, file.size, range);
    Answer reply{200, "OK", {{"Content-Type", contentTypeFor(*path)}, {"Accept-Ranges", "bytes"},
                             {"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}};
    if (const std::string* origin = request->header("origin"); origin && *origin == editorOrigin_) {
        reply.headers.push_back({"Access-Control-Allow-Origin", *origin});
        reply.headers.push_back({"Vary", "Origin"});
    }
    std::uint64_t offset = 0, length = file.size;
    if (answer == RangeAnswer::Unsatisfiable) {
        reply = Answer{416, "Range Not Satisfiable",
                       {{"Content-Range", contentRangeHeader(answer, range, file.size)}, {"Content-Length", "0"}}};
        length = 0;
    } else if (answer == RangeAnswer::Partial) {
        reply.status = 206;
        reply.reason = "Partial Content";
        reply.headers.push_back({"Content-Range", contentRangeHeader(answer, range, file.size)});
        offset = range.first;
        length = range.last - range.first + 1;
    }
    if (answer != RangeAnswer::Unsatisfiable) reply.headers.push_back({"Content-Length", std::to_string(length)});
    if (sendAll(connection, reply.head()) && !headOnly) sendFileRange(connection, file.fd, offset, length);
    ::close(file.fd);
}

}  // namespace orbisk
