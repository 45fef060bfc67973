#include "shell/close_request.hpp"

#include "shell/page_events.hpp"
#include "shell/process_plugin.hpp"

namespace orbisk::shell {
namespace {

struct CloseState {
    ShellEnvironment* environment = nullptr;
    bool pageDecides = false;  // the page registered a handler
    bool asking = false;       // a request is out and not yet answered
};

bool flag(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return false;
    auto it = arguments.find(key);
    return it != arguments.end() && it->is_boolean() && it->get<bool>();
}

void forgetPage(CloseState& closing) {
    closing.pageDecides = false;
    closing.asking = false;
}

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto& closing = *static_cast<CloseState*>(data);
    if (!closing.pageDecides) return FALSE;
    if (!closing.asking) {
        closing.asking = true;
        // The page could not be asked (it was going away): the next close request tries again.
        dispatchPageEvent(closing.environment->view, "orbisk-close-requested", nullptr, [&closing](bool delivered) {
            if (!delivered) closing.asking = false;
        });
    }
    return TRUE;  // the page answers
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_STARTED) forgetPage(*static_cast<CloseState*>(data));
}

void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    forgetPage(*static_cast<CloseState*>(data));
}

}  // namespace

void installCloseRequest(ShellEnvironment& environment) {
    CloseState& closing = environment.keep<CloseState>();
    closing.environment = &environment;
    g_signal_connect(environment.window, "delete-event", G_CALLBACK(onDeleteEvent), &closing);
    g_signal_connect(environment.view, "load-changed", G_CALLBACK(onLoadChanged), &closing);
    g_signal_connect(environment.view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), &closing);

    // {handling: boolean}: the page has (or no longer has) a close handler.
    environment.plugins.add("window", "handleClose", [&closing](const Json& arguments, PluginReply reply) {
        closing.pageDecides = flag(arguments, "handling");
        if (!closing.pageDecides) closing.asking = false;
        reply(CommandOutcome{true, nullptr, ""});
    });
    // {allow: boolean}: the handler's answer to the request that is out.
    environment.plugins.add("window", "answerClose", [&closing](const Json& arguments, PluginReply reply) {
        const bool allow = flag(arguments, "allow");
        const bool wasAsking = closing.asking;
        closing.asking = false;
        reply(CommandOutcome{true, nullptr, ""});
        if (allow && wasAsking) quitApplication(*closing.environment, 0);
    });
}

}  // namespace orbisk::shell
