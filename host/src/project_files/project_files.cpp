/*
 * Loads, saves and deletes project documents by path and offers these operations as commands. Each
 * operation passes the path through validateProjectJsonPath first, so a blank path or one without
 * a json extension fails before the disk is touched. Loading and saving make the document's folder
 * visible to the web view only after the disk work has succeeded. Failures leave as StudioError.
 */
#include "project_files/project_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "assets/asset_scope.hpp"
#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "project_files/file_io.hpp"
#include "projects/path_rules.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

constexpr std::string_view kSnapshotSuffix = ".recovery.json";

}  // namespace

Json toJson(const ProjectFile& file) {
    Json out = Json::object();
    out["path"] = file.path;
    out["contents"] = file.contents;
    return out;
}

bool isRecoverySnapshotName(const std::string& path) {
    std::string name = fs::path(path).filename().string();
    // A name shorter than the suffix must leave here, because the subtraction in the comparison
    // below would wrap around.
    if (!isValidUtf8(name) || name.size() < kSnapshotSuffix.size()) return false;
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name.compare(name.size() - kSnapshotSuffix.size(), kSnapshotSuffix.size(), kSnapshotSuffix) == 0;
}

ProjectFile loadProjectFile(const std::string& path) {
    validateProjectJsonPath(path);
    std::string contents = readFileBytes(path);
    // The text is returned as a JSON string, which has to be UTF-8, so other bytes are refused
    // rather than altered.
    if (!isValidUtf8(contents)) throw StudioError::filesystem("stream did not contain valid UTF-8");
    // Only a folder whose document was really opened becomes visible to the web view.
    allowProjectAssets(path);
    removeStaleSaveFiles(fs::path(path).parent_path());
    return {lossyUtf8(path), std::move(contents)};
}

ProjectFile saveProjectFile(const std::string& path, const std::string& contents) {
    validateProjectJsonPath(path);
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name such as "tour.json" has an empty parent, which stands for the current
    // folder, so there is nothing to create.
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) throw StudioError::fromSystem(ec);
    }
    // A new file beside the old one, renamed over it once it is on the disk: a save that fails or
    // is cut off half-way leaves the previous document whole.
    replaceFileContents(path, contents);
    allowProjectAssets(path);
    return {lossyUtf8(path), contents};
}

void deleteRecoveryFile(const std::string& path) {
    validateProjectJsonPath(path);
    if (!isRecoverySnapshotName(path)) {
        throw StudioError::filesystem("Only recovery snapshots (*.recovery.json) can be deleted this way");
    }
    // A snapshot that is already gone counts as deleted, so repeating the call succeeds. unlink
    // removes a link itself and leaves its target alone.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw StudioError::fromErrno(errno);
}

void registerProjectFileCommands(CommandTable& table) {
    const auto request = types::record(
        "ProjectFileRequest", {types::field("path", types::string()), types::field("contents", types::string())});
    table.add({"load_project_file", {{"path", types::string()}},
               [](const Json& args) { return toJson(loadProjectFile(args["path"].get<std::string>())); }});
    table.add({"save_project_file", {{"request", request}}, [](const Json& args) {
                   const Json& r = args["request"];
                   return toJson(saveProjectFile(r["path"].get<std::string>(), r["contents"].get<std::string>()));
               }});
    table.add({"delete_recovery_file", {{"path", types::string()}}, [](const Json& args) {
                   deleteRecoveryFile(args["path"].get<std::string>());
                   return Json(nullptr);
               }});
}

}  // namespace orbisk
