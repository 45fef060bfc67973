#pragma once
// A loopback HTTP server that streams files of the asset access scope to the web view's media player.
// WebKitGTK's player loads audio and video only from http(s), blob and file addresses, never through an
// application scheme, so the page's media elements are pointed here instead of at the file-address
// scheme. It answers only on 127.0.0.1, only for its own Host name, only below a random secret path
// prefix, and only with files inside the scope; Range requests are answered from the file piece by piece.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "assets/asset_scope.hpp"

namespace orbisk {

class MediaRelay {
public:
    // `editorOrigin` is the one origin allowed to read what it loads (canvas pixels, WebGL textures).
    MediaRelay(const AssetScope& scope, std::string editorOrigin);
    ~MediaRelay();
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    // Listens on 127.0.0.1 with a port the system picks. Throws StudioError (Filesystem) on failure.
    void start();

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>/<secret>"; a file's address is this followed by its percent-encoded absolute path.
    std::string baseAddress() const;

private:
    void acceptLoop();
    void serve(int connection);

    const AssetScope& scope_;
    const std::string editorOrigin_;
    std::string secret_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable idle_;
    int connections_ = 0;
};

}  // namespace orbisk
