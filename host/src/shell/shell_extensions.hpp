#pragma once
// What the shell adds beyond the window and the bridge: the plug-in operations and extra schemes.
// Each extension registers itself here, so the window code does not grow with every feature.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/plugins.hpp"

namespace orbisk::shell {

struct ShellEnvironment {
    GtkWindow* window;
    WebKitWebView* view;
    WebKitWebContext* context;
    PluginRegistry* plugins;
};

void installShellExtensions(ShellEnvironment& environment);

}  // namespace orbisk::shell
