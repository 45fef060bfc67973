#pragma once
// A loopback HTTP server that streams files of the asset access scope to the web view's media player.
// WebKitGTK's player loads audio and video only from http(s), blob and file addresses, never through an
// application scheme, so the page's media elements are pointed here instead of at the file-address
// scheme. It answers only on 127.0.0.1, only for its own Host name, only below a random secret path
// prefix, and only with files inside the scope; Range requests are answered from the file piece by piece.
// Connections and the defences against slow clients are the shared HTTP server's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "assets/asset_scope.hpp"
#include "net/http_server.hpp"

namespace orbisk {

class MediaRelay {
public:
    // `editorOrigin` is the one origin allowed to read what it loads (canvas pixels, WebGL textures).
    MediaRelay(const AssetScope& scope, std::string editorOrigin, HttpServerOptions options = relayOptions());
    ~MediaRelay();
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    // Listens on 127.0.0.1 with a port the system picks. Throws StudioError (Filesystem) on failure.
    void start();

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>/<secret>"; a file's address is this followed by its percent-encoded absolute path.
    std::string baseAddress() const;

    // One web view's players: a single I/O thread and a few hundred connections are plenty.
    static HttpServerOptions relayOptions();

private:
    void answer(const HttpRequest& request, HttpAnswer& answer) const;

    const AssetScope& scope_;
    const std::string editorOrigin_;
    const HttpServerOptions options_;
    std::string secret_;
    std::atomic<std::uint16_t> port_{0};
    std::unique_ptr<HttpServer> server_;
};

}  // namespace orbisk
