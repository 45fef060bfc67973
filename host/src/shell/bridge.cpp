#include "shell/bridge.hpp"

#include <memory>
#include <string>

extern "C" const char orbisk_bridge_script[];

namespace orbisk::shell {
namespace {

struct BridgeContext {
    CommandWorker* worker;
    const PluginRegistry* plugins;
};

// Answers the page once, as a JSON text the page script unpacks.
void answer(WebKitScriptMessageReply* reply, JSCContext* context, const CommandOutcome& outcome) {
    Json envelope = Json::object();
    envelope["ok"] = outcome.ok;
    if (outcome.ok) envelope["value"] = outcome.value;
    else envelope["error"] = outcome.error;
    const std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* bridge = static_cast<BridgeContext*>(data);
    JSCContext* context = jsc_value_get_context(message);
    g_object_ref(context);
    webkit_script_message_reply_ref(reply);
    auto finish = [reply, context](CommandOutcome outcome) {
        answer(reply, context, outcome);
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    };

    Json request;
    if (jsc_value_is_string(message)) {
        char* text = jsc_value_to_string(message);
        request = Json::parse(text, nullptr, false);
        g_free(text);
    }
    if (!request.is_object() || !request.contains("kind") || !request["kind"].is_string()) {
        finish(CommandOutcome{false, nullptr, "the bridge could not read this call"});
        return TRUE;
    }
    const std::string kind = request["kind"];
    Json arguments = request.contains("args") ? request["args"] : Json(nullptr);
    if (kind == "invoke" && request.contains("command") && request["command"].is_string()) {
        bridge->worker->submit(request["command"], std::move(arguments), finish);
    } else if (kind == "plugin" && request.value("group", Json()).is_string() && request.value("operation", Json()).is_string()) {
        bridge->plugins->call(request["group"], request["operation"], arguments, finish);
    } else {
        finish(CommandOutcome{false, nullptr, "the bridge could not read this call"});
    }
    return TRUE;
}

}  // namespace

void installBridge(WebKitUserContentManager* manager, CommandWorker& worker, const PluginRegistry& plugins) {
    WebKitUserScript* script = webkit_user_script_new(orbisk_bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);

    auto* bridge = new BridgeContext{&worker, &plugins};  // lives as long as the window
    g_signal_connect(manager, "script-message-with-reply-received::orbiskShell", G_CALLBACK(onMessage), bridge);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "orbiskShell", nullptr);
}

}  // namespace orbisk::shell
