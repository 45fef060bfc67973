#pragma once
// The preview web server: HTTP/1.1 on 127.0.0.1, one request per connection, GET and HEAD only,
// files only from the served folder.
//
// One listener thread accepts connections and hands each, with a copy of the served folder's path,
// to a small fixed set of I/O threads that read requests and send files without blocking. Slow or
// silent clients therefore cost a socket, not a thread, and are dropped after a time limit, while
// everybody else keeps being served.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orbisk {

struct PreviewServerOptions {
    std::chrono::milliseconds requestTimeout{10000};  // to receive the request line and headers
    std::chrono::milliseconds sendTimeout{30000};     // without any progress while answering
    unsigned ioThreads = 0;                           // 0: chosen from the number of cores
    std::size_t maxConnections = 4096;                // more wait in the listen queue
};

// What one request line asks for (steps that need no socket, kept apart for tests).
struct PreviewAnswer {
    int status = 404;
    std::string contentType;
    std::filesystem::path file;  // the canonical file to send (status 200)
    bool head = false;           // answer without a body
};
PreviewAnswer answerPreviewRequest(const std::string& requestLine, const std::filesystem::path& servedFolder);

// The content type the preview server sends for a file, by its extension.
std::string previewContentType(const std::filesystem::path& file);

class PreviewServer {
public:
    // Opens a listener on 127.0.0.1 with a port the system picks and starts serving `folder`.
    // Throws StudioError (Filesystem) when the listener cannot be opened.
    static std::unique_ptr<PreviewServer> start(const std::filesystem::path& folder, PreviewServerOptions options = {});
    ~PreviewServer();  // stops the threads and closes every connection

    std::uint16_t port() const;
    // Connections accepted from now on are served from `folder`; those already accepted keep theirs.
    void setServedFolder(const std::filesystem::path& folder);

    struct Impl;

private:
    explicit PreviewServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbisk
