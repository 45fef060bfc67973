#pragma once
// The preview web server: HTTP/1.1 on 127.0.0.1, GET and HEAD only, files only from the served
// folder, for requests addressed to this machine's loopback names. A browser that asks to keep the
// connection open may send its next request on it; everybody else gets one answer per connection.
// Connections, time limits and the defences against slow clients are the shared HTTP server's.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "net/http_server.hpp"

namespace orbisk {

using PreviewServerOptions = HttpServerOptions;

// The content type the preview server sends for a file, by its extension.
std::string previewContentType(const std::filesystem::path& file);

class PreviewServer {
public:
    // Opens a listener on 127.0.0.1 with a port the system picks and starts serving `folder`.
    // Throws StudioError (Filesystem) when the listener cannot be opened.
    static std::unique_ptr<PreviewServer> start(const std::filesystem::path& folder, PreviewServerOptions options = {});
    ~PreviewServer();  // stops the threads and closes every connection

    std::uint16_t port() const;
    // Requests from now on are served from `folder`; those already being answered keep theirs.
    void setServedFolder(const std::filesystem::path& folder);

    struct Impl;

private:
    explicit PreviewServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbisk
