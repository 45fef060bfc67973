#pragma once
// The command bridge between the page and the host: window.__SHELL__ in the page,
// one script message channel with replies underneath.
#include <webkit2/webkit2.h>

#include "shell/command_worker.hpp"
#include "shell/plugins.hpp"

namespace orbisk::shell {

// Adds the page script and the reply channel to the content manager.
// The worker and plug-ins must outlive the web view.
void installBridge(WebKitUserContentManager* manager, CommandWorker& worker, const PluginRegistry& plugins);

}  // namespace orbisk::shell
