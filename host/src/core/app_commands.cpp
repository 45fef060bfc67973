/*
 * Registers two commands without arguments: one answers with the application's name, version and
 * platform, the other with the projects root folder as text, looked up afresh on each call.
 */
#include "core/app_commands.hpp"

#include "core/app_identity.hpp"
#include "core/user_paths.hpp"
#include "projects/projects_root.hpp"

namespace orbisk {

Json appInfo() {
    Json info = Json::object();
    info["name"] = identity::kProductName;
    info["version"] = identity::kVersion;
    info["platform"] = identity::kPlatform;
    return info;
}

void registerAppCommands(CommandTable& table) {
    table.add({"get_app_info", {}, [](const Json&) { return appInfo(); }});
    table.add({"get_projects_root_dir", {}, [](const Json&) { return Json(pathText(projectsRootDir())); }});
}

}  // namespace orbisk
