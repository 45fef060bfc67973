#include "project_files/file_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "core/studio_error.hpp"
#include "core/text.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

constexpr std::string_view kSavePrefix = ".orbisk-save-";
constexpr std::string_view kSaveSuffix = ".tmp";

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

bool isSaveFileName(std::string_view name) {
    if (name.size() != kSavePrefix.size() + 16 + kSaveSuffix.size()) return false;
    if (name.substr(0, kSavePrefix.size()) != kSavePrefix || name.substr(name.size() - kSaveSuffix.size()) != kSaveSuffix) {
        return false;
    }
    for (char c : name.substr(kSavePrefix.size(), 16)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// A new temporary file beside the target, locked for as long as it is open so that a clean-up of
// stale files (this process or another) leaves it alone.
int createLockedTemporary(const fs::path& folder, fs::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / temporaryName();
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        struct stat st {};
        // A clean-up that took the file in the instant before the lock has unlinked it: start again.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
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

void reportFileSizeLimitAsError() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

UniqueFd openFolderNoFollow(int parentFd, const std::string& name, const fs::path& shownAs, FolderLink link) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd) return fd;
        const int error = errno;
        struct stat st {};
        if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            if (link == FolderLink::Refuse) {
                throw StudioError::filesystem("Refusing to write into " + pathText(shownAs) + ": it is a link");
            }
            if (::unlinkat(parentFd, name.c_str(), 0) != 0 && errno != ENOENT) throw StudioError::fromErrno(errno);
        } else if (error != ENOENT) {
            throw StudioError::fromErrno(error);
        }
        if (::mkdirat(parentFd, name.c_str(), 0777) != 0 && errno != EEXIST) throw StudioError::fromErrno(errno);
    }
    throw StudioError::fromErrno(ENOTDIR);
}

UniqueFd createReplacingAt(int folderFd, const std::string& name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueFd fd(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd) return fd;
        if (errno != EEXIST) throw StudioError::fromErrno(errno);
        struct stat st {};
        if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            throw StudioError::fromErrno(EISDIR);
        }
        if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) throw StudioError::fromErrno(errno);
    }
    throw StudioError::fromErrno(EEXIST);
}

void writeAllAndClose(UniqueFd fd, std::string_view bytes) {
    writeAll(fd.get(), bytes);
    if (int error = fd.close()) throw StudioError::fromErrno(error);
}

void replaceFileContents(const fs::path& target, std::string_view contents) {
    reportFileSizeLimitAsError();
    const fs::path file = followLinks(target);
    const fs::path folder = file.parent_path();

    struct stat existing {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists) {
        // Refuse what writing the file in place would refuse, rather than quietly replacing it.
        if (S_ISDIR(existing.st_mode)) throw StudioError::fromErrno(EISDIR);
        if (::access(file.c_str(), W_OK) != 0) throw StudioError::fromErrno(errno);
    }
    removeStaleSaveFiles(folder);

    fs::path temporary;
    int fd = createLockedTemporary(folder, temporary);
    if (fd < 0) {
        const int error = errno;
        // Rewriting the file in place would leave a broken document after a full disk or a kill.
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            throw StudioError::filesystem("Cannot save " + pathText(file) + " safely: no new file can be made in " +
                                          pathText(folder.empty() ? fs::path(".") : folder) + " (" +
                                          osErrorMessage(error) + "); the file on disk is unchanged");
        }
        throw StudioError::fromErrno(error);
    }

    try {
        if (exists) {
            // fchown fails unless we own the file or are root; the copy then belongs to us.
            ::fchmod(fd, existing.st_mode & 07777);
            [[maybe_unused]] int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
        }
        writeAll(fd, contents);
        if (::fsync(fd) != 0) throw StudioError::fromErrno(errno);
        if (::rename(temporary.c_str(), file.c_str()) != 0) throw StudioError::fromErrno(errno);
        temporary.clear();
        // Closed after the rename, so the lock covers the file until it carries its final name.
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0 && errno != EINTR) throw StudioError::fromErrno(errno);
    } catch (...) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        if (fd >= 0) ::close(fd);
        throw;
    }
    syncFolder(folder);
}

void removeStaleSaveFiles(const fs::path& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        if (!isSaveFileName(entry->d_name)) continue;
        const UniqueFd fd(::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd) continue;
        struct stat opened {}, named {};
        // Only a regular file that no save holds, and still the one under that name, is removed.
        if (::fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            ::unlinkat(dirFd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace orbisk
