#include "project_files/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "core/studio_error.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// Where a link (or a chain of them) at `target` leads; a loop is left for open() to report.
fs::path followLinks(fs::path target) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec)) || ec) return target;
        fs::path next = fs::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StudioError::fromErrno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string temporaryName() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".orbisk-save-%016llx.tmp", static_cast<unsigned long long>(random()));
    return name;
}

void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has already happened
    ::close(fd);
}

}  // namespace

std::string readFileBytes(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw StudioError::fromErrno(errno);
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw StudioError::fromErrno(error);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void writeFileInPlace(const fs::path& file, std::string_view bytes) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw StudioError::fromErrno(errno);
    try {
        writeAll(fd, bytes);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw StudioError::fromErrno(errno);
}

void replaceFileContents(const fs::path& target, std::string_view contents) {
    const fs::path file = followLinks(target);
    const fs::path folder = file.parent_path();

    struct stat existing {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists) {
        // Refuse what writing the file in place would refuse, rather than quietly replacing it.
        if (S_ISDIR(existing.st_mode)) throw StudioError::fromErrno(EISDIR);
        if (::access(file.c_str(), W_OK) != 0) throw StudioError::fromErrno(errno);
    }

    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / temporaryName();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // A folder that takes no new file while the file itself is writable: saving still works,
        // written in place as the only way left.
        if (exists && (errno == EACCES || errno == EPERM)) return writeFileInPlace(file, contents);
        throw StudioError::fromErrno(errno);
    }

    try {
        if (exists) {
            // fchown fails unless we own the file or are root; the copy then belongs to us.
            ::fchmod(fd, existing.st_mode & 07777);
            [[maybe_unused]] int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
        }
        writeAll(fd, contents);
        if (::fsync(fd) != 0) throw StudioError::fromErrno(errno);
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) throw StudioError::fromErrno(errno);
        if (::rename(temporary.c_str(), file.c_str()) != 0) throw StudioError::fromErrno(errno);
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder);
}

}  // namespace orbisk
