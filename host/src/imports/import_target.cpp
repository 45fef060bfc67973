/*
 * Handles the file side of an import. A target is opened in the project's assets folder, filled
 * through its descriptor, and then either closed and reported as an asset or deleted. An fd of -1
 * marks a target with nothing left to close.
 */
#include "imports/import_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "assets/asset_scope.hpp"
#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "projects/path_rules.hpp"

namespace fs = std::filesystem;

namespace orbisk {

ImportTarget openImportTarget(const std::string& projectPath, const std::string& fileName,
                              const SourceIdentity* source) {
    const fs::path root = projectRootFromProjectFile(projectPath);
    allowProjectAssets(projectPath);
    const fs::path folder = root / "assets";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw StudioError::fromSystem(ec);
    const std::string name = storedAssetName(fileName);
    ImportTarget target{folder / name, "assets/" + name, -1};
    // Equal device and inode mean the source is the target itself, even when reached through a
    // link. This must come before the open, whose O_TRUNC would empty the source.
    struct stat existing {};
    if (source && ::stat(target.path.c_str(), &existing) == 0 &&
        static_cast<std::uint64_t>(existing.st_dev) == source->device &&
        static_cast<std::uint64_t>(existing.st_ino) == source->inode) {
        throw StudioError::invalidAsset("The file is already this project's asset");
    }
    target.fd = ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target.fd < 0) throw StudioError::fromErrno(errno);
    return target;
}

void writeAllBytes(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StudioError::fromErrno(errno);
        }
        // write may take less than asked: 60 of 100 bytes leaves 40 for the next round.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

ImportedAsset finishImportTarget(ImportTarget& target, std::uint64_t sizeBytes) {
    const int fd = target.fd;
    // Cleared before close, so a discard after a failed close does not close the same number
    // twice.
    target.fd = -1;
    if (::close(fd) != 0) throw StudioError::fromErrno(errno);
    return {pathText(target.path), target.relativePath, sizeBytes};
}

void discardImportTarget(ImportTarget& target) {
    if (target.fd >= 0) ::close(target.fd);
    target.fd = -1;
    // With an error code a failed removal does not throw, which the ChunkedImports destructor
    // relies on.
    std::error_code ec;
    fs::remove(target.path, ec);
}

}  // namespace orbisk
