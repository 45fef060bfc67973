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
#include <vector>

#include "core/relative_path.hpp"
#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "core/unique_fd.hpp"
#include "core/base64.hpp"
#include "export/zip_archive.hpp"
#include "project_files/file_io.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// Writes into a folder opened without following links: see createReplacingAt.
void writeBytesAt(int folderFd, const std::string& name, std::string_view bytes) {
    writeAllAndClose(createReplacingAt(folderFd, name), bytes);
}

// File to file inside the kernel (copy_file_range, else sendfile), so memory does not grow with the
// file size and copy-on-write file systems can share the blocks.
void copyFileContents(const fs::path& from, int folderFd, const std::string& name) {
    int inFd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (inFd < 0) throw StudioError::fromErrno(errno);
    UniqueFd in(inFd);
    UniqueFd out = createReplacingAt(folderFd, name);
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
    // Closed here so that a failing close (a full disk on some file systems) is reported.
    if (int error = out.close()) throw StudioError::fromErrno(error);
}

// The classic script beside a medium that lets a page opened from disk read it (packaging/diskMedia.ts
// writes the same text): it adds [file name, Base64 of the bytes] to window.orbiskDiskMedia.
void writeDiskMediaScript(int folderFd, const std::string& name, std::string_view bytes) {
    std::string script = "(window.orbiskDiskMedia = window.orbiskDiskMedia || []).push([";
    script += Json(name).dump();
    script += ", \"";
    script += encodeBase64(bytes);
    script += "\"]);\n";
    writeBytesAt(folderFd, validateExportFileName(name + ".js"), script);
}

std::string textOf(const Json& value) { return value.get<std::string>(); }
const std::string& refOf(const Json& value) { return value.get_ref<const std::string&>(); }

// The document's "id", or empty when the text is not a document with one.
std::string documentId(std::string_view text) {
    Json document = Json::parse(text, nullptr, false);
    if (!document.is_object()) return {};
    auto id = document.find("id");
    return id != document.end() && id->is_string() ? id->get<std::string>() : std::string();
}

// Whether the folder holds what an export of this same project wrote: index.html and a document copy
// (a regular .json file directly in the folder) with this project's id. The request's own file name is
// tried first; other names cover a project renamed since. A plain web site, or another project's
// package, has no such copy.
bool holdsThisProjectsExport(const fs::path& packageFolder, const Json& request) {
    struct stat st {};
    if (::lstat((packageFolder / "index.html").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::string projectFileName = trimWhiteSpace(refOf(request["projectFileName"]));
    // The project folder itself: its assets/ is the project's media, whatever else lies beside it.
    if (projectFileName != "project.json" && ::lstat((packageFolder / "project.json").c_str(), &st) == 0) return false;
    const std::string id = documentId(refOf(request["projectContents"]));
    if (id.empty()) return false;

    constexpr std::size_t kMaxCandidates = 32;
    constexpr off_t kMaxDocumentSize = 64 << 20;
    std::vector<std::string> candidates{projectFileName};
    if (DIR* dir = ::opendir(packageFolder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (candidates.size() < kMaxCandidates && name.size() > 5 && name.ends_with(".json") &&
                name != projectFileName) {
                candidates.emplace_back(name);
            }
        }
        ::closedir(dir);
    }
    for (const std::string& name : candidates) {
        const fs::path copy = packageFolder / name;
        if (::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxDocumentSize) continue;
        try {
            if (documentId(readFileBytes(copy)) == id) return true;
        } catch (const StudioError&) {
        }
    }
    return false;
}

// Emptying assets/ may only throw away an earlier package's media. A folder that holds a file this
// export copies from (the destination is the project folder, say), or that is not beside an earlier
// export of this project (see holdsThisProjectsExport), or that holds anything but plain files, is
// refused before anything is written.
void emptyAssetsFolder(const fs::path& packageFolder, const fs::path& assetsFolder, const Json& request) {
    struct stat folder {};
    if (::lstat(assetsFolder.c_str(), &folder) != 0) {
        if (errno != ENOENT) throw StudioError::fromErrno(errno);
        return;
    }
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
    if (!empty && (!onlyFiles || !holdsThisProjectsExport(packageFolder, request))) throw notAPackage();
    std::error_code ec;
    fs::remove_all(assetsFolder, ec);
    if (ec) throw StudioError::fromSystem(ec);
}

// The plug-in file's folder below the package folder, each part opened without following a link and
// created when missing; returns the descriptor of the innermost folder.
UniqueFd openPluginFolder(int packageFd, const fs::path& packageFolder, const std::string& relativePath) {
    UniqueFd current(::dup(packageFd));
    if (!current) throw StudioError::fromErrno(errno);
    fs::path shown = packageFolder;
    std::size_t start = 0;
    for (std::size_t slash; (slash = relativePath.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string part = relativePath.substr(start, slash - start);
        shown /= part;
        current = openFolderNoFollow(current.get(), part, shown, FolderLink::Replace);
    }
    return current;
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
    reportFileSizeLimitAsError();
    const fs::path packageFolder = textOf(request["destinationDir"]);
    const fs::path assetsFolder = packageFolder / "assets";

    emptyAssetsFolder(packageFolder, assetsFolder, request);
    std::error_code ec;
    fs::create_directories(packageFolder, ec);
    if (ec) throw StudioError::fromSystem(ec);
    // The chosen folder may itself be reached through a link; nothing below it is followed.
    const int packageFd = ::open(packageFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (packageFd < 0) throw StudioError::fromErrno(errno);
    UniqueFd package(packageFd);
    UniqueFd assets = openFolderNoFollow(package.get(), "assets", assetsFolder, FolderLink::Refuse);

    const std::string projectFileName = validateExportFileName(refOf(request["projectFileName"]));
    writeBytesAt(package.get(), projectFileName, refOf(request["projectContents"]));
    writeBytesAt(package.get(), "index.html", refOf(request["playerHtml"]));

    for (const Json& asset : request["assets"]) {
        const std::string name = validateExportFileName(refOf(asset["fileName"]));
        const bool withDiskScript = asset.value("diskScript", false);
        if (auto source = asset.find("sourcePath"); source != asset.end()) {
            const std::string& path = refOf(*source);
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
                throw StudioError::filesystem("Asset file not found: " + path);
            }
            copyFileContents(path, assets.get(), name);
            if (withDiskScript) writeDiskMediaScript(assets.get(), name, readFileBytes(path));
        } else {
            const std::string bytes = decodeBase64(refOf(asset["base64Contents"]));
            writeBytesAt(assets.get(), name, bytes);
            if (withDiskScript) writeDiskMediaScript(assets.get(), name, bytes);
        }
    }

    for (const Json& file : request["pluginFiles"]) {
        const std::string bytes = decodeBase64(refOf(file["base64Contents"]));
        const std::string relative = validateExportRelativePath(refOf(file["relativePath"]));
        const UniqueFd folder = openPluginFolder(package.get(), packageFolder, relative);
        writeBytesAt(folder.get(), relative.substr(relative.rfind('/') + 1), bytes);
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
                                               optionalField("sourcePath", string()),
                                               fieldWithDefault("diskScript", boolean(), false)});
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
