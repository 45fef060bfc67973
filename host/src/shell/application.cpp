#include "shell/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "app/command_registry.hpp"
#include "core/app_identity.hpp"
#include "core/command_table.hpp"
#include "shell/app_scheme.hpp"
#include "shell/bridge.hpp"
#include "shell/command_worker.hpp"
#include "shell/plugins.hpp"
#include "shell/process_plugin.hpp"
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {
namespace {

constexpr int kWidth = 1440, kHeight = 900, kMinWidth = 1024, kMinHeight = 720;

struct MainWindow {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
};

// The page may only show the editor; links elsewhere go to the system browser via a command.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
    const char* uri = webkit_uri_request_get_uri(request);
    bool allowed = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
                   (g_str_has_prefix(uri, "orbisk://app/") || g_str_has_prefix(uri, "about:"));
    if (allowed) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

WebKitWebView* onAutomationCreateWebView(WebKitAutomationSession*, gpointer data) {
    return static_cast<MainWindow*>(data)->view;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, identity::kProductName);
    webkit_application_info_set_version(info, 1, 3, 4);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationCreateWebView), data);
}

// The set-up step: the window labelled "main" carries the product name as its title.
void setUp(MainWindow& main) {
    if (main.window && GTK_IS_WINDOW(main.window)) gtk_window_set_title(GTK_WINDOW(main.window), identity::kProductName);
}

}  // namespace

int runApplication(int argc, char** argv, const StartOptions& options) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "failed to run Orbisk Studio\n");
        return 1;
    }
    g_set_prgname(identity::kApplicationId);
    g_set_application_name(identity::kProductName);

    static const CommandTable table = buildCommandTable();
    static CommandWorker worker(table);
    static PluginRegistry plugins;
    static MainWindow main;

    WebKitWebContext* context = webkit_web_context_new();
    registerAppScheme(context);
    if (options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), &main);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    installBridge(content, worker, plugins);

    main.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                             "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(main.view);
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, options.automation ? TRUE : FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    g_signal_connect(main.view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);

    main.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(main.window, "main");
    gtk_window_set_default_size(GTK_WINDOW(main.window), kWidth, kHeight);
    GdkGeometry geometry{};
    geometry.min_width = kMinWidth;
    geometry.min_height = kMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(main.window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(main.window), GTK_WIDGET(main.view));
    g_signal_connect(main.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    setUp(main);

    ShellEnvironment environment{GTK_WINDOW(main.window), main.view, context, &plugins};
    installShellExtensions(environment);

    webkit_web_view_load_uri(main.view, kStartPage);
    gtk_widget_show_all(main.window);
    gtk_main();
    return applicationExitCode();
}

}  // namespace orbisk::shell
