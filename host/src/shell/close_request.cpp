#include "shell/close_request.hpp"

#include "shell/process_plugin.hpp"

namespace orbisk::shell {
namespace {

struct CloseState {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    bool pageDecides = false;  // the page registered a handler
    bool asking = false;       // a request is out and not yet answered
};

CloseState closing;

bool flag(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return false;
    auto it = arguments.find(key);
    return it != arguments.end() && it->is_boolean() && it->get<bool>();
}

void forgetPage() {
    closing.pageDecides = false;
    closing.asking = false;
}

void onAsked(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    // The page could not be asked (it was going away): the next close request tries again.
    if (error) {
        closing.asking = false;
        g_error_free(error);
    }
}

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer) {
    if (!closing.pageDecides) return FALSE;
    if (!closing.asking) {
        closing.asking = true;
        webkit_web_view_evaluate_javascript(closing.view,
                                            "window.dispatchEvent(new CustomEvent('orbisk-close-requested'));", -1,
                                            nullptr, nullptr, nullptr, onAsked, nullptr);
    }
    return TRUE;  // the page answers
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_STARTED) forgetPage();
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) { forgetPage(); }

}  // namespace

void installCloseRequest(ShellEnvironment& environment) {
    closing.window = environment.window;
    closing.view = environment.view;
    g_signal_connect(environment.window, "delete-event", G_CALLBACK(onDeleteEvent), nullptr);
    g_signal_connect(environment.view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(environment.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), nullptr);

    // {handling: boolean}: the page has (or no longer has) a close handler.
    environment.plugins->add("window", "handleClose", [](const Json& arguments, PluginReply reply) {
        closing.pageDecides = flag(arguments, "handling");
        if (!closing.pageDecides) closing.asking = false;
        reply(CommandOutcome{true, nullptr, ""});
    });
    // {allow: boolean}: the handler's answer to the request that is out.
    environment.plugins->add("window", "answerClose", [](const Json& arguments, PluginReply reply) {
        const bool allow = flag(arguments, "allow");
        const bool wasAsking = closing.asking;
        closing.asking = false;
        reply(CommandOutcome{true, nullptr, ""});
        if (allow && wasAsking) quitApplication(closing.window, 0);
    });
}

}  // namespace orbisk::shell
