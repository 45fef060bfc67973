#include "net/http_server.hpp"

#include <arpa/inet.h>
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
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/studio_error.hpp"

namespace orbisk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadBuffer = 16 * 1024;
// Longer request or header lines, or longer heads, are not from a browser: dropped unanswered.
constexpr std::size_t kMaxLine = 16 * 1024;
constexpr std::size_t kMaxHead = 64 * 1024;
// After an answer that closes the connection, unread request bytes are drained for a moment
// before closing, so that the close does not reset the connection and destroy the answer.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 1 << 20;
constexpr std::uint64_t kSendfileChunk = 16u << 20;
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

void blockSigpipe() {
    // sendfile raises SIGPIPE when the client has gone; blocked here, the error comes back as EPIPE.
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
    enum class Phase { Head, Sending, Lingering };
    int fd = -1;
    bool closed = false;
    Phase phase = Phase::Head;
    std::string in;                     // received bytes not yet taken by a request
    std::size_t scanned = 0;            // how far `in` was searched for line ends
    std::size_t lineStart = 0;          // where the line being received begins
    std::size_t requestLineEnd = kNoLine;  // one past the request line's line feed, once received
    std::uint64_t requests = 0;         // heads handed to the handler so far
    bool peerClosed = false;
    bool watchingOutput = false;
    HttpAnswer answer;
    std::size_t bytesSent = 0;
    Clock::time_point deadline;
    std::size_t drained = 0;
    // The loop's list of connections waiting for a request head or lingering, oldest first.
    Connection* idlePrev = nullptr;
    Connection* idleNext = nullptr;
    bool idle = false;
    Clock::rep idleSince = 0;
    // When the listener took it: a newcomer has waited since then, even before its loop saw it.
    Clock::rep arrivedAt = 0;
};

enum class Scan { Incomplete, Complete, TooLong };

// Looks for the end of the head in the received bytes: the first line of at most two bytes (an
// empty line, with or without its carriage return) after the request line.
Scan scanHead(Connection& c, HttpRequest& request, std::size_t& consumed) {
    const char* base = c.in.data();
    const std::size_t size = c.in.size();
    while (c.scanned < size) {
        const void* newline = std::memchr(base + c.scanned, '\n', size - c.scanned);
        if (!newline) {
            c.scanned = size;
            break;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(newline) - base) + 1;
        const std::size_t length = end - c.lineStart;
        if (length > kMaxLine) return Scan::TooLong;
        if (c.requestLineEnd == kNoLine) {
            c.requestLineEnd = end;
        } else if (length <= 2) {
            std::string_view line(base, c.requestLineEnd - 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            request.requestLine = line;
            request.headerLines = std::string_view(base + c.requestLineEnd, c.lineStart - c.requestLineEnd);
            request.endedByClose = false;
            consumed = end;
            return Scan::Complete;
        }
        c.lineStart = c.scanned = end;
    }
    if (size - c.lineStart > kMaxLine || size > kMaxHead) return Scan::TooLong;
    return Scan::Incomplete;
}

// The head as far as it came, for a client that ended the stream without the empty line.
void unfinishedHead(const Connection& c, HttpRequest& request) {
    const std::string_view all(c.in);
    std::string_view line = all.substr(0, c.requestLineEnd == kNoLine ? all.size() : c.requestLineEnd);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    request.requestLine = line;
    request.headerLines = c.requestLineEnd == kNoLine ? std::string_view() : all.substr(c.requestLineEnd);
    request.endedByClose = true;
}

}  // namespace

void raiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

struct HttpServer::Impl {
    class IoLoop;

    HttpHandler handler;
    HttpServerOptions options;
    int listener = -1;
    int stopFd = -1;
    std::uint16_t port = 0;
    std::size_t connectionLimit = 0;
    std::atomic<std::size_t> active{0};
    std::vector<std::unique_ptr<IoLoop>> loops;
    std::thread listenerThread;

    ~Impl();
    void listen();
};

class HttpServer::Impl::IoLoop {
public:
    explicit IoLoop(Impl& server) : server_(server) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (epoll_ < 0 || wake_ < 0) throw StudioError::fromErrno(errno);
        watch(wake_, EPOLLIN);
        watch(server_.stopFd, EPOLLIN);
        const auto shortest = std::min(server_.options.requestTimeout, server_.options.sendTimeout);
        sweepEvery_ = std::clamp(shortest / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(250));
    }

    ~IoLoop() {
        if (thread_.joinable()) thread_.join();
        for (auto& [fd, connection] : connections_) release(*connection);
        for (auto& [connection, evict] : inbox_) release(*connection);
        if (epoll_ >= 0) ::close(epoll_);
        if (wake_ >= 0) ::close(wake_);
    }

    void start() { thread_ = std::thread([this] { run(); }); }

    // `evict`: the server is at its limit, so this loop closes its longest-waiting idle connection.
    void add(std::unique_ptr<Connection> connection, bool evict) {
        {
            std::lock_guard<std::mutex> lock(inboxMutex_);
            // The listener alone adds, in arrival order, so the inbox's first is its oldest.
            if (inbox_.empty()) inboxOldest_.store(connection->arrivedAt, std::memory_order_relaxed);
            inbox_.emplace_back(std::move(connection), evict);
        }
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wake_, &one, sizeof one);
    }

    std::size_t idleCount() const { return idleCount_.load(std::memory_order_relaxed); }
    // Since when this loop's longest-waiting idle connection waits; kNobody when none waits.
    static constexpr Clock::rep kNobody = std::numeric_limits<Clock::rep>::max();
    // Newcomers still in the inbox count: they wait too, and a loop busy elsewhere must not make
    // them look younger than connections other loops took later.
    Clock::rep oldestIdle() const {
        return std::min(oldestIdle_.load(std::memory_order_relaxed), inboxOldest_.load(std::memory_order_relaxed));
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
        epoll_event events[128];
        auto nextSweep = Clock::now() + sweepEvery_;
        while (true) {
            const int n = ::epoll_wait(epoll_, events, 128, static_cast<int>(sweepEvery_.count()));
            bool inbox = false;
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == server_.stopFd) return;
                if (fd == wake_) {
                    inbox = true;
                    continue;
                }
                auto it = connections_.find(fd);
                if (it != connections_.end()) handle(*it->second, events[i].events);
            }
            // Newcomers after the ready connections: a request that has arrived is answered before
            // anybody is chosen to make room.
            if (inbox) takeInbox();
            dead_.clear();
            const auto now = Clock::now();
            if (now >= nextSweep) {
                std::vector<Connection*> expired;
                for (auto& [fd, connection] : connections_) {
                    if (now >= connection->deadline) expired.push_back(connection.get());
                }
                for (Connection* connection : expired) close(*connection);
                dead_.clear();
                nextSweep = now + sweepEvery_;
            }
        }
    }

    void takeInbox() {
        std::uint64_t count;
        [[maybe_unused]] ssize_t ignored = ::read(wake_, &count, sizeof count);
        std::vector<std::pair<std::unique_ptr<Connection>, bool>> arrived;
        {
            std::lock_guard<std::mutex> lock(inboxMutex_);
            arrived.swap(inbox_);
        }
        for (auto& [connection, evict] : arrived) {
            if (evict) evictOne();
            Connection& c = *connection;
            c.deadline = Clock::now() + server_.options.requestTimeout;
            connections_[c.fd] = std::move(connection);
            enterIdle(c, c.arrivedAt);
            watch(c.fd, EPOLLIN | EPOLLRDHUP);
        }
        std::lock_guard<std::mutex> lock(inboxMutex_);
        inboxOldest_.store(inbox_.empty() ? kNobody : inbox_.front().first->arrivedAt, std::memory_order_relaxed);
    }

    // Closes the connection that has waited longest without a request. A head that has arrived
    // meanwhile is answered first, so only connections that really are idle are closed.
    void evictOne() {
        for (std::size_t budget = idleCount(); idleHead_ && budget > 0; --budget) {
            Connection& c = *idleHead_;
            if (c.phase == Connection::Phase::Head) {
                const std::uint64_t before = c.requests;
                receive(c);
                if (!c.closed) processHeads(c);
                if (c.closed) return;
                if (c.requests != before) continue;  // answered: no longer the longest waiting
            } else {
                drain(c);  // closing with unread bytes would reset the connection and lose its answer
                if (c.closed) return;
            }
            close(c);
            return;
        }
    }

    // The idle list stays in order of waiting: a connection that finished a request waits from now
    // (the tail); a newcomer from the time it arrived, which may be before the last few.
    void enterIdle(Connection& c, Clock::rep since = Clock::now().time_since_epoch().count()) {
        if (c.idle) return;
        c.idle = true;
        c.idleSince = since;
        Connection* before = idleTail_;
        while (before && before->idleSince > since) before = before->idlePrev;
        c.idlePrev = before;
        c.idleNext = before ? before->idleNext : idleHead_;
        (c.idleNext ? c.idleNext->idlePrev : idleTail_) = &c;
        (before ? before->idleNext : idleHead_) = &c;
        idleCount_.store(idleCount_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (idleHead_ == &c) oldestIdle_.store(c.idleSince, std::memory_order_relaxed);
    }

    void leaveIdle(Connection& c) {
        if (!c.idle) return;
        c.idle = false;
        (c.idlePrev ? c.idlePrev->idleNext : idleHead_) = c.idleNext;
        (c.idleNext ? c.idleNext->idlePrev : idleTail_) = c.idlePrev;
        c.idlePrev = c.idleNext = nullptr;
        idleCount_.store(idleCount_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        oldestIdle_.store(idleHead_ ? idleHead_->idleSince : kNobody, std::memory_order_relaxed);
    }

    void release(Connection& c) {
        c.answer.file.reset();
        if (c.fd >= 0) ::close(c.fd);
        c.fd = -1;
        server_.active.fetch_sub(1);
    }

    // Frees the connection at the end of the current round, so callers up the stack may still look at it.
    void close(Connection& c) {
        if (c.closed) return;
        c.closed = true;
        leaveIdle(c);
        auto it = connections_.find(c.fd);
        release(c);
        if (it != connections_.end()) {
            dead_.push_back(std::move(it->second));
            connections_.erase(it);
        }
    }

    void handle(Connection& c, std::uint32_t events) {
        switch (c.phase) {
            case Connection::Phase::Head:
                receive(c);
                if (!c.closed) processHeads(c);
                break;
            case Connection::Phase::Sending:
                if (events & (EPOLLERR | EPOLLHUP)) return close(c);
                sendMore(c);
                if (!c.closed && c.phase == Connection::Phase::Head) processHeads(c);
                break;
            case Connection::Phase::Lingering: drain(c); break;
        }
    }

    // Takes what the socket holds into the connection's buffer. One read usually holds the whole
    // head; another read follows only when the buffer filled up.
    void receive(Connection& c) {
        while (!c.peerClosed) {
            const ssize_t n = ::recv(c.fd, buffer_, sizeof buffer_, 0);
            if (n > 0) {
                c.in.append(buffer_, static_cast<std::size_t>(n));
                if (static_cast<std::size_t>(n) < sizeof buffer_ || c.in.size() > kMaxHead) return;
            } else if (n == 0) {
                c.peerClosed = true;
            } else if (errno == EINTR) {
                continue;
            } else {
                if (errno != EAGAIN && errno != EWOULDBLOCK) close(c);
                return;
            }
        }
    }

    // Answers every complete head in the buffer (a client may send its next request early).
    void processHeads(Connection& c) {
        while (!c.closed && c.phase == Connection::Phase::Head) {
            HttpRequest request;
            std::size_t consumed = 0;
            switch (scanHead(c, request, consumed)) {
                case Scan::TooLong: return close(c);
                case Scan::Incomplete:
                    if (!c.peerClosed) return;
                    // The end of the stream ends the head; after an answer, it just ends the connection.
                    if (c.in.empty() && c.requests > 0) return close(c);
                    unfinishedHead(c, request);
                    consumed = c.in.size();
                    break;
                case Scan::Complete: break;
            }
            leaveIdle(c);
            ++c.requests;
            c.answer.clear();
            server_.handler(request, c.answer);
            c.in.erase(0, consumed);
            c.scanned = c.lineStart = 0;
            c.requestLineEnd = kNoLine;
            if (c.answer.drop) return close(c);
            if (request.endedByClose || c.peerClosed) c.answer.keepAlive = false;
            c.phase = Connection::Phase::Sending;
            c.bytesSent = 0;
            c.deadline = Clock::now() + server_.options.sendTimeout;
            sendMore(c);
        }
    }

    void waitForOutput(Connection& c) {
        if (c.watchingOutput) return;
        c.watchingOutput = true;
        rewatch(c.fd, EPOLLOUT);
    }

    void sendMore(Connection& c) {
        HttpAnswer& a = c.answer;
        while (c.bytesSent < a.bytes.size()) {
            const int more = a.file && a.fileLength > 0 ? MSG_MORE : 0;
            const ssize_t n = ::send(c.fd, a.bytes.data() + c.bytesSent, a.bytes.size() - c.bytesSent, MSG_NOSIGNAL | more);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) return waitForOutput(c);
                return close(c);
            }
            c.bytesSent += static_cast<std::size_t>(n);
            if (c.watchingOutput) c.deadline = Clock::now() + server_.options.sendTimeout;
        }
        while (a.fileLength > 0) {
            off_t offset = static_cast<off_t>(a.fileOffset);
            const ssize_t n = ::sendfile(c.fd, a.file.get(), &offset, static_cast<std::size_t>(std::min(a.fileLength, kSendfileChunk)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return waitForOutput(c);
            if (n <= 0) {
                // The client left, or the file shrank or failed: the answer cannot be whole.
                if (n < 0 && errno == EPIPE) discardPendingSigpipe();
                return close(c);
            }
            a.fileOffset += static_cast<std::uint64_t>(n);
            a.fileLength -= static_cast<std::uint64_t>(n);
            c.deadline = Clock::now() + server_.options.sendTimeout;
        }
        finish(c);
    }

    void finish(Connection& c) {
        c.answer.file.reset();
        if (c.answer.keepAlive) {
            if (c.watchingOutput) {
                c.watchingOutput = false;
                rewatch(c.fd, EPOLLIN | EPOLLRDHUP);
            }
            c.phase = Connection::Phase::Head;
            c.deadline = Clock::now() + server_.options.requestTimeout;
            enterIdle(c);
            return;
        }
        if (c.peerClosed) return close(c);
        ::shutdown(c.fd, SHUT_WR);
        c.phase = Connection::Phase::Lingering;
        c.deadline = Clock::now() + kLinger;
        c.in.clear();
        enterIdle(c);
        c.watchingOutput = false;
        rewatch(c.fd, EPOLLIN | EPOLLRDHUP);
    }

    void drain(Connection& c) {
        while (true) {
            const ssize_t n = ::recv(c.fd, buffer_, sizeof buffer_, 0);
            if (n > 0) {
                c.drained += static_cast<std::size_t>(n);
                if (c.drained > kLingerBytes) return close(c);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return close(c);
        }
    }

    Impl& server_;
    int epoll_ = -1;
    int wake_ = -1;
    std::chrono::milliseconds sweepEvery_{250};
    std::thread thread_;
    std::mutex inboxMutex_;
    std::vector<std::pair<std::unique_ptr<Connection>, bool>> inbox_;
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    std::vector<std::unique_ptr<Connection>> dead_;
    Connection* idleHead_ = nullptr;
    Connection* idleTail_ = nullptr;
    std::atomic<std::size_t> idleCount_{0};
    std::atomic<Clock::rep> oldestIdle_{kNobody};
    std::atomic<Clock::rep> inboxOldest_{kNobody};
    char buffer_[kReadBuffer];
};

HttpServer::Impl::~Impl() {
    if (stopFd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(stopFd, &one, sizeof one);
    }
    if (listenerThread.joinable()) listenerThread.join();
    loops.clear();  // joins each loop and closes its connections
    if (listener >= 0) ::close(listener);
    if (stopFd >= 0) ::close(stopFd);
}

void HttpServer::Impl::listen() {
    blockSigpipe();
    std::size_t next = 0;
    // Over the limit only by newcomers whose loops have not yet made room for them.
    const std::size_t ceiling = connectionLimit + std::max<std::size_t>(4, connectionLimit / 8);
    // The loop that takes the next newcomer, and whether it must make room for it first;
    // nullptr when there is no room and nobody to close for it.
    const auto choose = [&](bool& evict, bool take) -> IoLoop* {
        const std::size_t count = active.load();
        evict = count >= connectionLimit;
        if (!evict) return loops[(take ? next++ : next) % loops.size()].get();
        if (count >= ceiling) return nullptr;
        // At the limit: the loop holding the longest-waiting idle connection makes room.
        IoLoop* target = nullptr;
        Clock::rep oldest = IoLoop::kNobody;
        for (auto& loop : loops) {
            if (loop->oldestIdle() < oldest) {
                oldest = loop->oldestIdle();
                target = loop.get();
            }
        }
        return target;
    };
    while (true) {
        bool evict = false;
        const bool room = choose(evict, false) != nullptr;
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {listener, POLLIN, 0}};
        // Without room, newcomers wait in the listen queue until a slot frees.
        if (::poll(fds, room ? 2 : 1, room ? -1 : 10) < 0 && errno != EINTR) continue;
        if (fds[0].revents) return;
        if (!room || !(fds[1].revents & POLLIN)) continue;
        IoLoop* target = choose(evict, true);  // again: the wait may have changed who is idle
        if (!target) continue;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors or memory: leave the queue alone for a moment instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) ::poll(fds, 1, 50);
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->arrivedAt = Clock::now().time_since_epoch().count();
        active.fetch_add(1);
        target->add(std::move(connection), evict);
    }
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpServer::~HttpServer() = default;

std::unique_ptr<HttpServer> HttpServer::start(HttpHandler handler, HttpServerOptions options) {
    raiseOpenFileLimit();
    auto impl = std::make_unique<Impl>();
    impl->handler = std::move(handler);
    impl->options = options;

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
        throw StudioError::filesystem(std::string("The server could not start: ") + e.what());
    }
    return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

std::uint16_t HttpServer::port() const { return impl_->port; }

}  // namespace orbisk
