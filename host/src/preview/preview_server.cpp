#include "preview/preview_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/studio_error.hpp"
#include "core/text.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBuffer = 8192;
// Longer request or header lines are not from a browser; the connection is dropped unanswered.
constexpr std::size_t kMaxLine = 16 * 1024;
// Files up to this size go out with the headers in one write; larger ones are streamed.
constexpr std::size_t kInlineBody = 64 * 1024;
// After answering, unread request bytes are drained for a moment before closing, so that the
// close does not reset the connection and destroy the answer on its way.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 1 << 20;

bool isUnicodeWhiteSpace(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Splits valid UTF-8 text at runs of Unicode white space.
std::vector<std::string> splitWhiteSpace(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        length = std::min(length, text.size() - i);
        std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (isUnicodeWhiteSpace(cp)) {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text, i, length);
        }
        i += length;
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string canonicalPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 405: return "Method Not Allowed";
        default: return "Not Found";
    }
}

std::string responseHead(int status, const std::string& contentType, std::uint64_t length) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    return head;
}

void blockSigpipe() {
    // sendfile raises SIGPIPE when the browser has gone; blocked here, the error comes back as EPIPE.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void discardPendingSigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) == SIGPIPE) {
    }
}

struct Connection {
    enum class Phase { RequestLine, Headers, Sending, Lingering };
    int fd = -1;
    fs::path folder;
    Phase phase = Phase::RequestLine;
    std::string line;
    std::string requestLine;
    std::string head;
    std::size_t headSent = 0;
    int file = -1;
    off_t fileOffset = 0;
    std::uint64_t fileRemaining = 0;
    Clock::time_point deadline;
    std::size_t drained = 0;
    bool peerClosed = false;
};

}  // namespace

std::string previewContentType(const fs::path& file) {
    static const std::pair<std::string_view, const char*> kTypes[] = {
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json; charset=utf-8"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"svg", "image/svg+xml"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},
        {"wav", "audio/wav"},
        {"ogg", "audio/ogg"},
        {"pdf", "application/pdf"},
        {"gltf", "model/gltf+json"},
        {"glb", "model/gltf-binary"},
    };
    // The extension as path syntax has it: ".hidden" has none, "a.tar.GZ" has "GZ".
    const std::string name = file.filename().string();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == ".." || !isValidUtf8(name)) return "application/octet-stream";
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& [known, type] : kTypes) {
        if (extension == known) return type;
    }
    return "application/octet-stream";
}

PreviewAnswer answerPreviewRequest(const std::string& requestLine, const fs::path& servedFolder) {
    PreviewAnswer answer;
    const std::vector<std::string> parts = splitWhiteSpace(requestLine);
    const std::string method = parts.empty() ? "" : parts[0];
    if (method != "GET" && method != "HEAD") {
        answer.status = 405;
        answer.contentType = "text/plain; charset=utf-8";
        return answer;
    }
    answer.head = method == "HEAD";
    answer.status = 404;
    answer.contentType = "text/plain; charset=utf-8";

    std::string_view target = parts.size() > 1 ? std::string_view(parts[1]) : std::string_view("/");
    target = target.substr(0, target.find_first_of("?#"));
    std::string decoded;
    // A NUL would silently cut the path short in every system call.
    if (!percentDecode(target, decoded) || !isValidUtf8(decoded) || decoded.find('\0') != std::string::npos) {
        return answer;
    }
    std::size_t start = decoded.find_first_not_of('/');
    std::string relative = start == std::string::npos ? "" : decoded.substr(start);
    if (relative.empty()) relative = "index.html";

    // Only plain names: ".." anywhere or a leading "." is refused; inner "." and doubled slashes are syntax.
    std::string joined;
    std::size_t position = 0;
    for (bool first = true;; first = false) {
        std::size_t slash = relative.find('/', position);
        std::string_view part = std::string_view(relative).substr(position, slash == std::string::npos ? std::string::npos : slash - position);
        if (part == "..") return answer;
        if (part == "." && first) return answer;
        if (!part.empty() && part != ".") {
            if (!joined.empty()) joined += '/';
            joined += part;
        }
        if (slash == std::string::npos) break;
        position = slash + 1;
    }
    if (joined.empty()) return answer;

    const std::string root = canonicalPath(servedFolder.string());
    if (root.empty()) return answer;
    const std::string file = canonicalPath(root + "/" + joined);
    if (file.empty()) return answer;
    const bool inside = root == "/" ? file.size() > 1 : file.size() > root.size() + 1 &&
                                                            file.compare(0, root.size(), root) == 0 && file[root.size()] == '/';
    struct stat st {};
    if (!inside || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return answer;

    answer.status = 200;
    answer.contentType = previewContentType(file);
    answer.file = file;
    return answer;
}

// ---------------------------------------------------------------------------------------------

struct PreviewServer::Impl {
    class IoLoop;

    PreviewServerOptions options;
    int listener = -1;
    int stopFd = -1;
    std::uint16_t port = 0;
    std::size_t connectionLimit = 0;
    std::atomic<std::size_t> active{0};

    std::mutex folderMutex;
    fs::path servedFolder;

    std::vector<std::unique_ptr<IoLoop>> loops;
    std::thread listenerThread;

    ~Impl();
    void listen();
};

class PreviewServer::Impl::IoLoop {
public:
    IoLoop(Impl& server) : server_(server) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epoll_ < 0 || wake_ < 0) throw StudioError::fromErrno(errno);
        watch(wake_, EPOLLIN);
        watch(server_.stopFd, EPOLLIN);
        auto shortest = std::min(server_.options.requestTimeout, server_.options.sendTimeout);
        sweepEvery_ = std::clamp(shortest / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
    }

    ~IoLoop() {
        if (thread_.joinable()) thread_.join();
        for (auto& [fd, connection] : connections_) release(*connection);
        for (auto& connection : inbox_) release(*connection);
        if (epoll_ >= 0) ::close(epoll_);
        if (wake_ >= 0) ::close(wake_);
    }

    void start() { thread_ = std::thread([this] { run(); }); }

    void add(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard<std::mutex> lock(inboxMutex_);
            inbox_.push_back(std::move(connection));
        }
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    }

private:
    void watch(int fd, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
    void rewatch(int fd, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event);
    }

    void run() {
        blockSigpipe();
        epoll_event events[64];
        auto nextSweep = Clock::now() + sweepEvery_;
        while (true) {
            int n = ::epoll_wait(epoll_, events, 64, static_cast<int>(sweepEvery_.count()));
            for (int i = 0; i < n; ++i) {
                int fd = events[i].data.fd;
                if (fd == server_.stopFd) return;
                if (fd == wake_) {
                    takeInbox();
                    continue;
                }
                auto it = connections_.find(fd);
                if (it != connections_.end()) handle(*it->second, events[i].events);
            }
            auto now = Clock::now();
            if (now >= nextSweep) {
                std::vector<int> expired;
                for (auto& [fd, connection] : connections_) {
                    if (now >= connection->deadline) expired.push_back(fd);
                }
                for (int fd : expired) close(fd);
                nextSweep = now + sweepEvery_;
            }
        }
    }

    void takeInbox() {
        std::uint64_t count;
        [[maybe_unused]] ssize_t ignored = ::read(wake_, &count, sizeof count);
        std::vector<std::unique_ptr<Connection>> arrived;
        {
            std::lock_guard<std::mutex> lock(inboxMutex_);
            arrived.swap(inbox_);
        }
        for (auto& connection : arrived) {
            int fd = connection->fd;
            connection->deadline = Clock::now() + server_.options.requestTimeout;
            connections_[fd] = std::move(connection);
            watch(fd, EPOLLIN | EPOLLRDHUP);
        }
    }

    void release(Connection& connection) {
        if (connection.file >= 0) ::close(connection.file);
        if (connection.fd >= 0) ::close(connection.fd);
        connection.file = connection.fd = -1;
        server_.active.fetch_sub(1);
    }

    void close(int fd) {
        auto it = connections_.find(fd);
        if (it == connections_.end()) return;
        release(*it->second);
        connections_.erase(it);
    }

    void handle(Connection& c, std::uint32_t events) {
        switch (c.phase) {
            case Connection::Phase::RequestLine:
            case Connection::Phase::Headers: readRequest(c); break;
            case Connection::Phase::Sending:
                if (events & (EPOLLERR | EPOLLHUP)) {
                    close(c.fd);
                } else {
                    sendMore(c);
                }
                break;
            case Connection::Phase::Lingering: drain(c); break;
        }
    }

    void readRequest(Connection& c) {
        char buffer[kReadBuffer];
        while (true) {
            ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                if (consume(c, buffer, static_cast<std::size_t>(n))) return;
            } else if (n == 0) {
                c.peerClosed = true;
                // The end of the stream ends the request line or the headers, whichever is being read.
                if (!isValidUtf8(c.line)) return close(c.fd);
                if (c.phase == Connection::Phase::RequestLine) c.requestLine = std::move(c.line);
                return answer(c);
            } else if (errno == EINTR) {
                continue;
            } else {
                if (errno != EAGAIN && errno != EWOULDBLOCK) close(c.fd);
                return;
            }
        }
    }

    // Takes request bytes line by line; true when the connection was answered or closed.
    bool consume(Connection& c, const char* data, std::size_t size) {
        while (size > 0) {
            const char* newline = static_cast<const char*>(std::memchr(data, '\n', size));
            std::size_t take = newline ? static_cast<std::size_t>(newline - data) + 1 : size;
            if (c.line.size() + take > kMaxLine) {
                close(c.fd);
                return true;
            }
            c.line.append(data, take);
            data += take;
            size -= take;
            if (!newline) return false;
            if (!isValidUtf8(c.line)) {
                close(c.fd);
                return true;
            }
            if (c.phase == Connection::Phase::RequestLine) {
                c.requestLine = std::move(c.line);
                c.phase = Connection::Phase::Headers;
            } else if (c.line.size() <= 2) {
                answer(c);  // the empty line; a request body is never read
                return true;
            }
            c.line.clear();
        }
        return false;
    }

    void answer(Connection& c) {
        PreviewAnswer a = answerPreviewRequest(c.requestLine, c.folder);
        std::string body;
        std::uint64_t length = 0;
        if (a.status == 200) {
            int file = ::open(a.file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            struct stat st {};
            if (file >= 0 && ::fstat(file, &st) == 0 && S_ISREG(st.st_mode)) {
                length = static_cast<std::uint64_t>(st.st_size);
                c.file = file;
            } else {
                if (file >= 0) ::close(file);
                a.status = 404;
                a.contentType = "text/plain; charset=utf-8";
            }
        }
        if (a.status != 200) {
            body = a.status == 405 ? "Method not allowed" : "Not found";
            length = body.size();
        }
        c.head = responseHead(a.status, a.contentType, length);
        if (!a.head) {
            if (c.file >= 0 && length <= kInlineBody) {
                // Small files travel with the headers in one segment.
                std::size_t at = c.head.size();
                c.head.resize(at + length);
                std::size_t got = 0;
                while (got < length) {
                    ssize_t n = ::pread(c.file, c.head.data() + at + got, length - got, static_cast<off_t>(got));
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return close(c.fd);  // the file shrank or failed: the answer cannot be whole
                    got += static_cast<std::size_t>(n);
                }
            } else if (c.file >= 0) {
                c.fileRemaining = length;
            } else {
                c.head += body;
            }
        }
        if (c.fileRemaining == 0 && c.file >= 0) {
            ::close(c.file);
            c.file = -1;
        }
        c.phase = Connection::Phase::Sending;
        c.deadline = Clock::now() + server_.options.sendTimeout;
        rewatch(c.fd, EPOLLOUT);
        sendMore(c);
    }

    void sendMore(Connection& c) {
        while (c.headSent < c.head.size()) {
            ssize_t n = ::send(c.fd, c.head.data() + c.headSent, c.head.size() - c.headSent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK) close(c.fd);
                return;
            }
            c.headSent += static_cast<std::size_t>(n);
            c.deadline = Clock::now() + server_.options.sendTimeout;
        }
        while (c.fileRemaining > 0) {
            std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(c.fileRemaining, 16u << 20));
            ssize_t n = ::sendfile(c.fd, c.file, &c.fileOffset, chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                if (n < 0 && errno == EPIPE) discardPendingSigpipe();
                return close(c.fd);
            }
            c.fileRemaining -= static_cast<std::uint64_t>(n);
            c.deadline = Clock::now() + server_.options.sendTimeout;
        }
        if (c.file >= 0) {
            ::close(c.file);
            c.file = -1;
        }
        if (c.peerClosed) return close(c.fd);
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Connection::Phase::Lingering;
        c.deadline = Clock::now() + kLinger;
        rewatch(c.fd, EPOLLIN | EPOLLRDHUP);
    }

    void drain(Connection& c) {
        char buffer[kReadBuffer];
        while (true) {
            ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                c.drained += static_cast<std::size_t>(n);
                if (c.drained > kLingerBytes) return close(c.fd);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return close(c.fd);
        }
    }

    Impl& server_;
    int epoll_ = -1;
    int wake_ = -1;
    std::chrono::milliseconds sweepEvery_{250};
    std::thread thread_;
    std::mutex inboxMutex_;
    std::vector<std::unique_ptr<Connection>> inbox_;
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
};

PreviewServer::Impl::~Impl() {
    if (stopFd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(stopFd, &one, sizeof one);
    }
    if (listenerThread.joinable()) listenerThread.join();
    loops.clear();  // joins each loop and closes its connections
    if (listener >= 0) ::close(listener);
    if (stopFd >= 0) ::close(stopFd);
}

void PreviewServer::Impl::listen() {
    blockSigpipe();
    std::size_t next = 0;
    while (true) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {listener, POLLIN, 0}};
        // At the connection limit, newcomers wait in the listen queue until a slot frees.
        const bool full = active.load() >= connectionLimit;
        if (::poll(fds, full ? 1 : 2, full ? 10 : -1) < 0 && errno != EINTR) continue;
        if (fds[0].revents) return;
        if (full || !(fds[1].revents & POLLIN)) continue;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or memory: leave the queue alone for a moment instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) ::poll(fds, 1, 50);
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        {
            std::lock_guard<std::mutex> lock(folderMutex);
            connection->folder = servedFolder;
        }
        active.fetch_add(1);
        loops[next++ % loops.size()]->add(std::move(connection));
    }
}

PreviewServer::PreviewServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreviewServer::~PreviewServer() = default;

std::unique_ptr<PreviewServer> PreviewServer::start(const fs::path& folder, PreviewServerOptions options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->servedFolder = folder;

    impl->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (impl->listener < 0) throw StudioError::fromErrno(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(impl->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(impl->listener, SOMAXCONN) != 0 ||
        ::getsockname(impl->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw StudioError::fromErrno(errno);
    }
    impl->port = ntohs(address.sin_port);

    impl->stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->stopFd < 0) throw StudioError::fromErrno(errno);

    // Keep most descriptors for the rest of the application (the web view needs its own).
    rlimit limit{};
    std::size_t byDescriptors = 256;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        byDescriptors = limit.rlim_cur == RLIM_INFINITY ? options.maxConnections
                                                         : std::max<std::size_t>(16, limit.rlim_cur / 4);
    }
    impl->connectionLimit = std::max<std::size_t>(1, std::min(options.maxConnections, byDescriptors));

    unsigned threads = options.ioThreads;
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    try {
        for (unsigned i = 0; i < threads; ++i) impl->loops.push_back(std::make_unique<Impl::IoLoop>(*impl));
        for (auto& loop : impl->loops) loop->start();
        Impl* raw = impl.get();
        impl->listenerThread = std::thread([raw] { raw->listen(); });
    } catch (const std::system_error& e) {
        throw StudioError::filesystem(std::string("The preview server could not start: ") + e.what());
    }
    return std::unique_ptr<PreviewServer>(new PreviewServer(std::move(impl)));
}

std::uint16_t PreviewServer::port() const { return impl_->port; }

void PreviewServer::setServedFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> lock(impl_->folderMutex);
    impl_->servedFolder = folder;
}

}  // namespace orbisk
