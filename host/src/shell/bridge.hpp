#pragma once
// The command bridge between the page and the host: window.__SHELL__ in the page (bridge_script.js),
// one script message channel with replies underneath. Messages are read by bridge_request.
#include <webkit2/webkit2.h>

#include "shell/shell_environment.hpp"

namespace orbisk::shell {

// Adds the page script and the reply channel to the content manager. Commands go to the
// environment's worker, plug-in calls to its registry, progress events to its view.
void installBridge(WebKitUserContentManager* manager, ShellEnvironment& environment);

}  // namespace orbisk::shell
