/*
 * Stores media sent as base64 in a project's assets/ folder and reads project files back as
 * base64, behind two commands. A save cleans the file name, decodes the contents and writes
 * through folder descriptors, then opens the project folder to the web view through the
 * process-wide asset scope. A read works on a path instead and leaves the scope alone.
 */
#include "assets/project_assets.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

#include "assets/asset_scope.hpp"
#include "core/relative_path.hpp"
#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "core/unique_fd.hpp"
#include "core/base64.hpp"
#include "project_files/file_io.hpp"
#include "projects/path_rules.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// Fixed ranges instead of isalnum keep stored names independent of the locale; bytes from 0x80 up
// never match.
bool isKept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

}  // namespace

Json toJson(const ImportedAsset& asset) {
    Json out = Json::object();
    out["absolutePath"] = asset.absolutePath;
    out["relativePath"] = asset.relativePath;
    out["sizeBytes"] = asset.sizeBytes;
    return out;
}

// Slashes are replaced too, so the result is a single path component. For example "été 1.png"
// becomes "_t__1.png" and, after trimming, "t__1.png"; "a b.png" and "a_b.png" share one stored
// name.
std::string storedAssetName(const std::string& fileName) {
    std::string name;
    for (std::size_t i = 0; i < fileName.size(); ++i) {
        const auto c = static_cast<unsigned char>(fileName[i]);
        if (isKept(c)) {
            name += static_cast<char>(c);
            continue;
        }
        name += '_';
        // One '_' per character: skip the rest of a multi-byte UTF-8 sequence.
        if (c >= 0xC0) {
            while (i + 1 < fileName.size() && (static_cast<unsigned char>(fileName[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
    const std::size_t first = name.find_first_not_of('_');
    if (first == std::string::npos) return "asset.bin";
    const std::size_t last = name.find_last_not_of('_');
    return name.substr(first, last - first + 1);
}

ImportedAsset saveImportedAsset(const std::string& projectPath, const std::string& fileName,
                                const std::string& base64Contents) {
    const fs::path root = projectRootFromProjectFile(projectPath);
    std::error_code ec;
    // An empty root needs no creating: ec stays clear and the open below uses "." instead.
    if (!root.empty()) fs::create_directories(root, ec);
    if (ec) throw StudioError::fromSystem(ec);
    reportFileSizeLimitAsError();
    // The project folder is the one chosen; below it nothing is followed, so a link at assets/ or at
    // the stored name cannot carry the write out of the project.
    const UniqueFd rootFd(::open(root.empty() ? "." : root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd) throw StudioError::fromErrno(errno);
    const fs::path folder = root / "assets";
    const UniqueFd folderFd = openFolderNoFollow(rootFd.get(), "assets", folder, FolderLink::Refuse);
    const std::string name = storedAssetName(fileName);
    // Decoding comes before the file is created, so malformed base64 throws while an earlier file
    // of that name is still untouched.
    const std::string bytes = decodeBase64(base64Contents);
    writeAllAndClose(createReplacingAt(folderFd.get(), name), bytes);
    // Reached only once the file is written and closed, so a failed save leaves the scope as it
    // was.
    allowProjectAssets(projectPath);
    const fs::path target = folder / name;
    // The size counts decoded bytes, not base64 text; the relative path starts at the project
    // root, the form readProjectAsset takes.
    return {pathText(target), "assets/" + name, bytes.size()};
}

std::string readProjectAsset(const std::string& projectPath, const std::string& relativePath) {
    const fs::path root = projectRootFromProjectFile(projectPath);
    // Checked before the join, because operator/ drops root when its right side is absolute. The
    // trimmed result is used, not the argument.
    const std::string relative = validateExportRelativePath(relativePath);
    return encodeBase64(readFileBytes(root / relative));
}

void registerAssetCommands(CommandTable& table) {
    // Neither record has defaults, so a call lacking a field is refused before its lambda runs.
    const auto imported = types::record("ImportedAssetRequest", {types::field("projectPath", types::string()),
                                                                 types::field("fileName", types::string()),
                                                                 types::field("base64Contents", types::string())});
    const auto asset = types::record("ProjectAssetRequest", {types::field("projectPath", types::string()),
                                                             types::field("relativePath", types::string())});
    table.add({"save_imported_asset", {{"request", imported}}, [](const Json& args) {
                   const Json& r = args["request"];
                   return toJson(saveImportedAsset(r["projectPath"].get<std::string>(), r["fileName"].get<std::string>(),
                                                   r["base64Contents"].get<std::string>()));
               }});
    table.add({"read_project_asset", {{"request", asset}}, [](const Json& args) {
                   const Json& r = args["request"];
                   Json out = Json::object();
                   out["base64Contents"] =
                       readProjectAsset(r["projectPath"].get<std::string>(), r["relativePath"].get<std::string>());
                   return out;
               }});
}

}  // namespace orbisk
