#include "export/export_package.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>

#include "core/relative_path.hpp"
#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "core/base64.hpp"
#include "export/zip_archive.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close (a full disk on some file systems) is reported.
    void close() {
        int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) throw StudioError::fromErrno(errno);
    }

private:
    int fd_;
};

FileDescriptor createTruncated(const fs::path& target) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw StudioError::fromErrno(errno);
    return FileDescriptor(fd);
}

void writeBytes(const fs::path& target, std::string_view bytes) {
    FileDescriptor out = createTruncated(target);
    while (!bytes.empty()) {
        ssize_t n = ::write(out.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw StudioError::fromErrno(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    out.close();
}

// File to file inside the kernel (copy_file_range, else sendfile), so memory does not grow with the
// file size and copy-on-write file systems can share the blocks.
void copyFileContents(const fs::path& from, const fs::path& to) {
    int inFd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (inFd < 0) throw StudioError::fromErrno(errno);
    FileDescriptor in(inFd);
    FileDescriptor out = createTruncated(to);
    bool useCopyRange = true;
    while (true) {
        ssize_t n;
        if (useCopyRange) {
            n = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                useCopyRange = false;
                continue;
            }
        } else {
            n = ::sendfile(out.get(), in.get(), nullptr, 1 << 30);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw StudioError::fromErrno(errno);
        if (n == 0) break;
    }
    out.close();
}

std::string textOf(const Json& value) { return value.get<std::string>(); }
const std::string& refOf(const Json& value) { return value.get_ref<const std::string&>(); }

// Emptying assets/ may only throw away an earlier package's media. A folder that holds a file this
// export copies from (the destination is the project folder, say), or that does not look like a
// package's assets folder (nested folders, links, no index.html beside it, a project file beside it),
// is refused before anything is written.
void emptyAssetsFolder(const fs::path& packageFolder, const fs::path& assetsFolder, const Json& request) {
    struct stat folder {};
    if (::lstat(assetsFolder.c_str(), &folder) != 0) {
        if (errno != ENOENT) throw StudioError::fromErrno(errno);
    } else {
        std::set<std::pair<dev_t, ino_t>> sources;
        for (const Json& asset : request["assets"]) {
            auto source = asset.find("sourcePath");
            struct stat st {};
            if (source != asset.end() && ::stat(refOf(*source).c_str(), &st) == 0) sources.insert({st.st_dev, st.st_ino});
        }
        const std::string where = pathText(assetsFolder);
        auto notAPackage = [&where] {
            return StudioError::filesystem("Refusing to empty " + where +
                                           ": it does not look like an earlier export; choose an empty folder or "
                                           "the folder of an earlier export");
        };
        if (!S_ISDIR(folder.st_mode)) throw notAPackage();

        bool empty = true, onlyFiles = true;
        DIR* dir = ::opendir(assetsFolder.c_str());
        if (!dir) throw StudioError::fromErrno(errno);
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            empty = false;
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
                onlyFiles = false;
                continue;
            }
            if (sources.count({st.st_dev, st.st_ino})) {
                ::closedir(dir);
                throw StudioError::filesystem("Refusing to empty " + where +
                                              ": it holds files this export copies from; choose another export folder");
            }
        }
        ::closedir(dir);
        if (!empty) {
            struct stat page {}, project {};
            const bool hasPage = ::lstat((packageFolder / "index.html").c_str(), &page) == 0 && S_ISREG(page.st_mode);
            const bool isProjectFolder = ::lstat((packageFolder / "project.json").c_str(), &project) == 0 &&
                                         trimWhiteSpace(refOf(request["projectFileName"])) != "project.json";
            if (!onlyFiles || !hasPage || isProjectFolder) throw notAPackage();
        }
        std::error_code ec;
        fs::remove_all(assetsFolder, ec);
        if (ec) throw StudioError::fromSystem(ec);
    }
    std::error_code ec;
    fs::create_directories(assetsFolder, ec);
    if (ec) throw StudioError::fromSystem(ec);
}

}  // namespace

std::string validateExportFileName(const std::string& name) {
    const std::string trimmed = trimWhiteSpace(name);
    if (trimmed.empty() || trimmed == "." || trimmed == ".." || trimmed.find_first_of("/\\") != std::string::npos ||
        trimmed.find("..") != std::string::npos) {
        throw StudioError::invalidAsset("Unsafe file name in export package: " + name);
    }
    return trimmed;
}

std::string writeExportPackage(const Json& request) {
    const fs::path packageFolder = textOf(request["destinationDir"]);
    const fs::path assetsFolder = packageFolder / "assets";

    emptyAssetsFolder(packageFolder, assetsFolder, request);

    const std::string projectFileName = validateExportFileName(refOf(request["projectFileName"]));
    writeBytes(packageFolder / projectFileName, refOf(request["projectContents"]));
    writeBytes(packageFolder / "index.html", refOf(request["playerHtml"]));

    for (const Json& asset : request["assets"]) {
        const fs::path target = assetsFolder / validateExportFileName(refOf(asset["fileName"]));
        if (auto source = asset.find("sourcePath"); source != asset.end()) {
            const std::string& path = refOf(*source);
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
                throw StudioError::filesystem("Asset file not found: " + path);
            }
            copyFileContents(path, target);
        } else {
            writeBytes(target, decodeBase64(refOf(asset["base64Contents"])));
        }
    }

    for (const Json& file : request["pluginFiles"]) {
        const std::string bytes = decodeBase64(refOf(file["base64Contents"]));
        const fs::path target = packageFolder / validateExportRelativePath(refOf(file["relativePath"]));
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) throw StudioError::fromSystem(ec);
        writeBytes(target, bytes);
    }
    return projectFileName;
}

Json exportProjectPackage(const Json& request) {
    const std::string fileName = writeExportPackage(request);
    Json zipPath = nullptr;
    if (request["createZip"].get<bool>()) zipPath = zipExportFolder(textOf(request["destinationDir"]));
    Json response = Json::object();
    response["fileName"] = fileName;
    response["assetCount"] = request["assets"].size();
    response["zipPath"] = std::move(zipPath);
    return response;
}

void registerExportCommands(CommandTable& table) {
    using namespace types;
    auto asset = record("ExportPackageAsset", {field("fileName", string()),
                                               fieldWithDefault("base64Contents", string(), ""),
                                               optionalField("sourcePath", string())});
    auto pluginFile = record("ExportPluginFile", {field("relativePath", string()), field("base64Contents", string())});
    auto request = record("ExportPackageRequest",
                          {field("destinationDir", string()), field("projectFileName", string()),
                           field("projectContents", string()), field("playerHtml", string()),
                           field("assets", arrayOf(asset)), fieldWithDefault("pluginFiles", arrayOf(pluginFile), Json::array()),
                           fieldWithDefault("removeBranding", boolean(), false),
                           fieldWithDefault("createZip", boolean(), false)});
    table.add({"export_project_package", {{"request", request}},
               [](const Json& args) { return exportProjectPackage(args["request"]); }});
}

}  // namespace orbisk
