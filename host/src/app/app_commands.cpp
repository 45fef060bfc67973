/*
 * Adds the get_app_info command to the table; it takes no arguments and answers with the name,
 * version and platform constants.
 */
#include "app/app_commands.hpp"

#include "core/app_identity.hpp"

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
}

}  // namespace orbisk
