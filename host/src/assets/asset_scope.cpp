#include "assets/asset_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// Component-wise, so "/a/bc" is not below "/a/b".
bool isWithin(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
        if (d->empty()) continue;  // the empty last element of a path ending in '/'
        if (f == file.end() || *f != *d) return false;
    }
    return true;
}

std::optional<fs::path> fdPath(int fd) {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return std::nullopt;
    return path;
}

}  // namespace

void AssetScope::allow(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    if (ec) return;
    absolute = absolute.lexically_normal();
    std::lock_guard lock(mutex_);
    if (std::find(folders_.begin(), folders_.end(), absolute) == folders_.end()) folders_.push_back(absolute);
}

std::vector<fs::path> AssetScope::folders() const {
    std::lock_guard lock(mutex_);
    return folders_;
}

std::optional<fs::path> AssetScope::resolve(const fs::path& file) const {
    std::error_code ec;
    const fs::path resolved = fs::canonical(file, ec);
    if (ec) return std::nullopt;
    // Resolving touches the disk, so it happens on a copy, outside the lock.
    for (const fs::path& folder : folders()) {
        const fs::path resolvedFolder = fs::canonical(folder, ec);
        if (ec) continue;
        if (isWithin(resolved, resolvedFolder)) return resolved;
    }
    return std::nullopt;
}

AssetScope& assetScope() {
    static AssetScope scope;
    return scope;
}

void allowProjectAssets(const std::string& projectFilePath) {
    try {
        assetScope().allow(fs::path(projectFilePath).parent_path());
    } catch (...) {
        // Widening the scope is best effort; the command goes on without it.
    }
}

ScopedOpen openScopedFile(const AssetScope& scope, const fs::path& file, ScopedFile& out) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return ScopedOpen::NotFound;
    const std::optional<fs::path> resolved = scope.resolve(file);
    if (!resolved) return ScopedOpen::Refused;
    // Non-blocking so that a named pipe cannot hang the caller; no link may be followed any more.
    int fd = ::open(resolved->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ScopedOpen::NotFound : ScopedOpen::Refused;
    struct stat st {};
    const std::optional<fs::path> opened = fdPath(fd);
    if (!opened || *opened != *resolved || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ScopedOpen::Refused;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.fd = fd;
    out.resolvedPath = *resolved;
    out.size = static_cast<std::uint64_t>(st.st_size);
    return ScopedOpen::Opened;
}

}  // namespace orbisk
