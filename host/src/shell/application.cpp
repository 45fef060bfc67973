/*
 * Builds the main window around one web view, runs the GTK loop and shuts the worker down
 * afterwards. A single ShellEnvironment connects the parts: the bridge, the signal handlers and
 * the extensions all work through it. The order of construction matters, because the context and
 * content manager must exist before the view, and the view before the extensions and the first
 * load. Destroying the window clears the view, cancels the work and ends the loop.
 */
#include "shell/application.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "app/command_registry.hpp"
#include "core/app_identity.hpp"
#include "shell/app_scheme.hpp"
#include "shell/bridge.hpp"
#include "shell/main_thread.hpp"
#include "shell/shell_extensions.hpp"

namespace orbisk::shell {
namespace {

constexpr int kWidth = 1440, kHeight = 900, kMinWidth = 1024, kMinHeight = 720;

// The page may only show the editor; links elsewhere go to the system browser via a command.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // Returning FALSE leaves other decisions, such as those about responses, to WebKit's default
    // handling.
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
    // TRUE tells WebKit that the decision has been made here, so its default handler does not run.
    return TRUE;
}

// Automation gets the existing main view instead of a new one. WebKit accepts it only because the
// view was built with is-controlled-by-automation set.
WebKitWebView* onAutomationCreateWebView(WebKitAutomationSession*, gpointer data) {
    return static_cast<ShellEnvironment*>(data)->view;
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, identity::kProductName);
    webkit_application_info_set_version(info, identity::kVersionParts.major, identity::kVersionParts.minor,
                                        identity::kVersionParts.patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The handler must be connected now, while the session is starting, because the driver asks
    // for its view afterwards.
    g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationCreateWebView), data);
}

// The set-up step: the window labelled "main" carries the product name as its title.
void setUp(ShellEnvironment& environment) {
    if (environment.window && GTK_IS_WINDOW(environment.window)) {
        gtk_window_set_title(environment.window, identity::kProductName);
    }
}

// The window is going: what can stop, stops now, so leaving never waits for a long command's end.
void onWindowDestroyed(GtkWidget*, gpointer data) {
    auto& environment = *static_cast<ShellEnvironment*>(data);
    environment.view = nullptr;  // destroyed with the window; late events find no page
    // This only asks the work to stop. The waiting is left to runApplication, after the loop has
    // ended.
    environment.worker.cancelAll();
    gtk_main_quit();
}

}  // namespace

int runApplication(int argc, char** argv, const StartOptions& options) {
    // gtk_init_check returns false when no display can be opened, where gtk_init would end the
    // process itself.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "failed to run Orbisk Studio\n");
        return 1;
    }
    g_set_prgname(identity::kApplicationId);
    g_set_application_name(identity::kProductName);

    // Lives on this stack frame while the handlers below hold its address, so it must outlast the
    // event loop and the final delivery of replies.
    ShellEnvironment environment(buildCommandTable());

    environment.context = webkit_web_context_new();
    // The scheme has to be known to the context before the view requests the start page through
    // it.
    registerAppScheme(environment.context);
    if (options.automation) {
        webkit_web_context_set_automation_allowed(environment.context, TRUE);
        g_signal_connect(environment.context, "automation-started", G_CALLBACK(onAutomationStarted), &environment);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    installBridge(content, environment);

    // These properties can be set only during construction, which is why the context and the
    // content manager are prepared first.
    environment.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", environment.context,
                                                    "user-content-manager", content, "is-controlled-by-automation",
                                                    options.automation ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(environment.view);
    webkit_settings_set_enable_webgl(settings, TRUE);
    // The web inspector is available only in automation runs.
    webkit_settings_set_enable_developer_extras(settings, options.automation ? TRUE : FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    g_signal_connect(environment.view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    environment.window = GTK_WINDOW(window);
    gtk_widget_set_name(window, "main");
    gtk_window_set_default_size(environment.window, kWidth, kHeight);
    GdkGeometry geometry{};
    geometry.min_width = kMinWidth;
    geometry.min_height = kMinHeight;
    // The mask makes GTK read just the minimum size; the zeroed remaining fields of the geometry
    // are ignored.
    gtk_window_set_geometry_hints(environment.window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    // The window now owns the view and destroys it with itself, which is why onWindowDestroyed
    // clears the pointer.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(environment.view));
    g_signal_connect(window, "destroy", G_CALLBACK(onWindowDestroyed), &environment);
    setUp(environment);

    // Needs the context, the view and the window in place.
    installShellExtensions(environment);

    // Loading comes after the extensions, since a script injected at document start reaches only
    // pages loaded after it was added.
    webkit_web_view_load_uri(environment.view, kStartPage);
    gtk_widget_show_all(window);
    gtk_main();

    // The window is gone and the worker cancelled; wait for the running body, then hand out the
    // replies it and the cancelled calls left, so none is held past the end.
    environment.worker.stop();
    // Must follow stop: run earlier, it would miss a reply posted by the body that was still
    // running.
    runPostedWork();
    return environment.exitCode;
}

}  // namespace orbisk::shell
