/*
 * Copies a regular file into the project's assets folder between two open descriptors.
 * importAssetFromPath checks the source, opens the target, then calls copyStep until it returns 0,
 * with a cancel check before each step and a progress report after it. The kernel-copy flag and
 * the buffer live in that loop and are passed by reference, so once a step falls back to reading
 * and writing, later steps do the same and reuse the buffer. A failure after the target is open
 * ends in discardImportTarget.
 */
#include "imports/path_import.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/studio_error.hpp"
#include "core/unique_fd.hpp"
#include "imports/import_target.hpp"

namespace orbisk {
namespace {

constexpr std::size_t kStep = 16 * 1024 * 1024;
constexpr std::size_t kBuffer = 1024 * 1024;

// One step of at most kStep bytes; 0 at the end of the file. The kernel copies when it can
// (no pass through this process), else a fixed buffer carries the bytes.
std::size_t copyStep(int from, int to, bool& kernelCopy, std::unique_ptr<char[]>& buffer) {
    if (kernelCopy) {
        for (;;) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kStep, 0);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            // These errors mean the kernel cannot copy between these two files. Both file offsets
            // stand where earlier steps left them, so the read loop carries on from there.
            if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
            throw StudioError::fromErrno(errno);
        }
        kernelCopy = false;
    }
    if (!buffer) buffer = std::make_unique<char[]>(kBuffer);
    std::size_t total = 0;
    while (total < kStep) {
        const ssize_t n = ::read(from, buffer.get(), kBuffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StudioError::fromErrno(errno);
        }
        // The end of the file in mid-step returns the shorter total; the next call reads nothing
        // and returns 0, which ends the caller's loop.
        if (n == 0) break;
        writeAllBytes(to, buffer.get(), static_cast<std::size_t>(n));
        total += static_cast<std::size_t>(n);
    }
    return total;
}

}  // namespace

ImportedAsset importAssetFromPath(const std::string& projectPath, const std::string& sourcePath,
                                  const std::string& fileName, CommandContext& context) {
    if (sourcePath.empty()) throw StudioError::emptyPath();
    UniqueFd source(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) throw StudioError::fromErrno(errno);
    struct stat info {};
    // Asks the open descriptor, not the path, so the checks apply to the very file that is copied.
    if (::fstat(source.get(), &info) != 0) throw StudioError::fromErrno(errno);
    if (!S_ISREG(info.st_mode)) throw StudioError::invalidAsset("Only a regular file can be imported");
    const auto total = static_cast<std::uint64_t>(info.st_size);

    // The source and the target being one file would truncate the author's file to nothing.
    const SourceIdentity identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    ImportTarget target = openImportTarget(projectPath, fileName, &identity);
    try {
        ::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        bool kernelCopy = true;
        std::unique_ptr<char[]> buffer;
        std::uint64_t done = 0;
        context.progress(0, total, "copying");
        for (;;) {
            context.throwIfCancelled();
            const std::size_t n = copyStep(source.get(), target.fd, kernelCopy, buffer);
            if (n == 0) break;
            done += n;
            // A source that grows during the copy can pass the size read at the start; with a
            // total of 100 and 120 bytes done, this reports 120 of 120.
            context.progress(done, total > done ? total : done, "copying");
        }
        return finishImportTarget(target, done);
    } catch (...) {
        discardImportTarget(target);
        throw;
    }
}

}  // namespace orbisk
