#pragma once
// The connection handling both loopback HTTP servers share. One listener thread accepts on
// 127.0.0.1 and hands each connection to one of a few I/O threads, which read request heads and
// send answers without blocking, so a slow or silent client costs a socket, not a thread.
//
// Defences against clients that hold connections open without finishing a request:
// - each request head must arrive whole within `requestTimeout` of the connection's start (or of
//   the previous answer on a kept-alive connection); trickling bytes does not extend it;
// - at the connection limit a newcomer is still taken, and the connection that has waited longest
//   without a request (or lingers after its answer) is closed to make room; only when every
//   connection is busy answering do newcomers wait in the listen queue;
// - the descriptor limit is raised to its hard limit at start, so the connection limit is not a
//   quarter of the common 1,024.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/unique_fd.hpp"
#include "net/http_request.hpp"

namespace orbisk {

struct HttpServerOptions {
    std::chrono::milliseconds requestTimeout{10000};  // to receive a whole request head
    std::chrono::milliseconds sendTimeout{30000};     // without any progress while answering
    unsigned ioThreads = 0;                           // 0: chosen from the number of cores
    std::size_t maxConnections = 4096;                // also bounded by a quarter of the descriptor limit
};

// What to send back, filled by the handler. The server keeps one per connection and clears it
// before each request, so its buffer is reused instead of allocated again.
struct HttpAnswer {
    std::string bytes;  // the status line, the headers, the empty line and any in-memory body
    UniqueFd file;      // then, when open, `fileLength` bytes of this file from `fileOffset`
    std::uint64_t fileOffset = 0;
    std::uint64_t fileLength = 0;
    bool keepAlive = false;  // read the next request on this connection afterwards
    bool drop = false;       // close without answering

    void clear() {
        bytes.clear();
        file.reset();
        fileOffset = fileLength = 0;
        keepAlive = drop = false;
    }
};

// Called on the I/O threads, possibly at the same time on several of them.
using HttpHandler = std::function<void(const HttpRequest&, HttpAnswer&)>;

class HttpServer {
public:
    // Listens on 127.0.0.1 with a port the system picks. Throws StudioError (Filesystem) on failure.
    static std::unique_ptr<HttpServer> start(HttpHandler handler, HttpServerOptions options = {});
    ~HttpServer();  // stops the threads and closes every connection

    std::uint16_t port() const;

    struct Impl;

private:
    explicit HttpServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Raises this process's soft descriptor limit to its hard limit (each server does at its start).
void raiseOpenFileLimit();

}  // namespace orbisk
