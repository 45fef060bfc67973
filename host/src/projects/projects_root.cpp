/*
 * Finds the managed projects folder under the user's documents, moving a legacy folder first where
 * that is possible. The lookup creates what is missing, so it writes to the disk, and each call
 * repeats the checks.
 */
#include "projects/projects_root.hpp"

#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "core/user_paths.hpp"

namespace fs = std::filesystem;

namespace orbisk {

fs::path projectsRootDir() {
    const fs::path documents = documentsDir();
    const fs::path legacy = documents / "Lumora";
    const fs::path current = documents / "Orbisk Studio";
    std::error_code ec;
    // A link with the current name blocks the move even when its target is gone.
    if (fs::is_directory(legacy, ec) && !fs::exists(fs::symlink_status(current, ec))) {
        // Best effort: on failure the current folder is created beside the legacy one below.
        fs::rename(legacy, current, ec);
    }
    const fs::path root = current / "Projects";
    fs::create_directories(root, ec);
    if (ec) throw StudioError::fromSystem(ec);
    return root;
}

void registerProjectsRootCommands(CommandTable& table) {
    table.add({"get_projects_root_dir", {}, [](const Json&) { return Json(pathText(projectsRootDir())); }});
}

}  // namespace orbisk
