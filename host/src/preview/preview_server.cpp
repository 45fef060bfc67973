#include "preview/preview_server.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "core/unique_fd.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";

bool isUnicodeWhiteSpace(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// The first two words of a (valid UTF-8) request line, split at runs of Unicode white space.
void firstTwoWords(std::string_view line, std::string_view& first, std::string_view& second) {
    std::string_view* words[2] = {&first, &second};
    int count = 0;
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i < line.size() && count < 2;) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        length = std::min(length, line.size() - i);
        std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        if (isUnicodeWhiteSpace(cp)) {
            if (start != std::string_view::npos) *words[count++] = line.substr(start, i - start);
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = i;
        }
        i += length;
    }
    if (count < 2 && start != std::string_view::npos) *words[count++] = line.substr(start);
}

// The plain names of a decoded target joined by '/': leading '/' removed, "index.html" for nothing
// left, inner "." and doubled slashes dropped as path syntax. False for ".." anywhere or a leading ".".
bool joinPlainNames(std::string_view decoded, std::string& joined) {
    joined.clear();
    const std::size_t start = decoded.find_first_not_of('/');
    std::string_view relative = start == std::string_view::npos ? std::string_view() : decoded.substr(start);
    if (relative.empty()) relative = "index.html";
    for (bool first = true;; first = false) {
        const std::size_t slash = relative.find('/');
        const std::string_view part = relative.substr(0, slash);
        if (part == "..") return false;
        if (part == "." && first) return false;
        if (!part.empty() && part != ".") {
            if (!joined.empty()) joined += '/';
            joined += part;
        }
        if (slash == std::string_view::npos) break;
        relative.remove_prefix(slash + 1);
    }
    return !joined.empty();
}

std::string canonicalPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

std::string_view lastName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view contentTypeOf(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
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
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return "application/octet-stream";
    const std::string_view extension = name.substr(dot + 1);
    for (const auto& [known, type] : kTypes) {
        if (extension.size() != known.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < known.size() && same; ++i) {
            const char c = extension[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == known[i];
        }
        if (same) return type;
    }
    return "application/octet-stream";
}

// The served file `joined` names inside `folder`, opened, when it is a regular file whose canonical
// path lies inside the canonical folder; -1 otherwise. `name` gets the canonical file's name.
int openServedFile(const std::string& folder, const std::string& joined, std::string_view& name) {
    // Most requests name no link: then one open below the folder, refusing links, is the whole check.
    const int root = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return -1;
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, root, joined.c_str(), &how, sizeof how));
    const int error = errno;
    ::close(root);
    if (fd >= 0) {
        name = lastName(joined);
        return fd;
    }
    if (error == ENOENT || error == ENOTDIR) return -1;

    // A link on the way: resolve everything and check the result is still inside the folder.
    thread_local std::string resolved;
    const std::string canonicalRoot = canonicalPath(folder);
    if (canonicalRoot.empty()) return -1;
    resolved = canonicalPath(canonicalRoot + "/" + joined);
    if (resolved.empty()) return -1;
    const bool inside = canonicalRoot == "/" ? resolved.size() > 1
                                             : resolved.size() > canonicalRoot.size() + 1 &&
                                                   resolved.compare(0, canonicalRoot.size(), canonicalRoot) == 0 &&
                                                   resolved[canonicalRoot.size()] == '/';
    if (!inside) return -1;
    fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    name = lastName(resolved);
    return fd;
}

void writeHead(std::string& out, int status, std::string_view type, std::uint64_t length, bool keepAlive) {
    out += "HTTP/1.1 ";
    appendDecimal(out, static_cast<std::uint64_t>(status));
    out += status == 200 ? " OK" : status == 403 ? " Forbidden" : status == 405 ? " Method Not Allowed" : " Not Found";
    out += "\r\nContent-Type: ";
    out += type;
    out += "\r\nContent-Length: ";
    appendDecimal(out, length);
    out += keepAlive ? "\r\nCache-Control: no-store\r\nConnection: keep-alive\r\n\r\n"
                     : "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
}

void answerText(HttpAnswer& answer, int status, std::string_view body, bool head) {
    writeHead(answer.bytes, status, kTextType, body.size(), answer.keepAlive);
    if (!head) answer.bytes += body;
}

bool validUtf8(std::string_view text) {
    thread_local std::string copy;  // keeps its buffer between requests
    copy.assign(text);
    return isValidUtf8(copy);
}

// Each change of the served folder gets a number no server used before, so each I/O thread can
// keep its own copy of the path and take the lock only after a change.
std::atomic<std::uint64_t> nextFolderVersion{1};

}  // namespace

std::string previewContentType(const fs::path& file) {
    const std::string name = file.filename().string();
    if (!isValidUtf8(name)) return "application/octet-stream";
    return std::string(contentTypeOf(name));
}

struct PreviewServer::Impl {
    std::mutex folderMutex;
    std::string servedFolder;
    std::atomic<std::uint64_t> folderVersion{0};
    std::atomic<std::uint16_t> port{0};
    std::unique_ptr<HttpServer> http;

    void setFolder(const fs::path& folder) {
        std::lock_guard<std::mutex> lock(folderMutex);
        servedFolder = folder.string();
        folderVersion = nextFolderVersion.fetch_add(1);
    }

    const std::string& currentFolder() {
        thread_local std::uint64_t version = 0;
        thread_local std::string folder;
        if (version != folderVersion.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(folderMutex);
            folder = servedFolder;
            version = folderVersion.load();
        }
        return folder;
    }

    void answer(const HttpRequest& request, HttpAnswer& answer) {
        // Not UTF-8 anywhere in the head: not from a browser, closed unanswered.
        if (!validUtf8(request.requestLine) || !validUtf8(request.headerLines)) {
            answer.drop = true;
            return;
        }
        answer.keepAlive = request.asksToKeepAlive();
        std::string_view method, target = "/";
        firstTwoWords(request.requestLine, method, target);
        const bool head = method == "HEAD";

        // A page elsewhere whose name was rebound to 127.0.0.1 sends its own name: refused, so it
        // cannot read the preview. Requests without a Host header come from no browser.
        if (const auto host = request.header("host"); host && !isLoopbackHost(*host, port.load())) {
            return answerText(answer, 403, "Forbidden", head);
        }
        if (method != "GET" && !head) return answerText(answer, 405, "Method not allowed", false);

        thread_local std::string decoded, joined;
        std::string_view name;
        UniqueFd file;
        if (percentDecodePath(target, decoded) && validUtf8(decoded) && joinPlainNames(decoded, joined)) {
            file.reset(openServedFile(currentFolder(), joined, name));
        }
        struct stat st {};
        if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return answerText(answer, 404, "Not found", head);

        const std::uint64_t length = static_cast<std::uint64_t>(st.st_size);
        writeHead(answer.bytes, 200, contentTypeOf(name), length, answer.keepAlive);
        if (head) return;
        answer.file = std::move(file);
        answer.fileLength = length;
    }
};

PreviewServer::PreviewServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreviewServer::~PreviewServer() {
    impl_->http.reset();  // no request is being answered once the threads are gone
}

std::unique_ptr<PreviewServer> PreviewServer::start(const fs::path& folder, PreviewServerOptions options) {
    auto impl = std::make_unique<Impl>();
    impl->setFolder(folder);
    Impl* raw = impl.get();
    impl->http = HttpServer::start([raw](const HttpRequest& request, HttpAnswer& answer) { raw->answer(request, answer); },
                                   options);
    impl->port = impl->http->port();
    return std::unique_ptr<PreviewServer>(new PreviewServer(std::move(impl)));
}

std::uint16_t PreviewServer::port() const { return impl_->port.load(); }

void PreviewServer::setServedFolder(const fs::path& folder) { impl_->setFolder(folder); }

}  // namespace orbisk
