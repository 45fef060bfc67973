/*
 * Receives each message the page posts, has it read into a request and routes it by kind: invoke
 * goes to the worker, plugin to the registry, and cancel is answered on the spot. Each route ends
 * in the same finish callback, which sends one JSON envelope back and releases what the handler
 * held. The environment is kept by bare pointer and reference, so it must outlive the content
 * manager's signals and any pending call.
 */
#include "shell/bridge.hpp"

#include <string>
#include <string_view>

#include "shell/bridge_request.hpp"
#include "shell/page_events.hpp"

extern "C" const char orbisk_bridge_script[];

namespace orbisk::shell {
namespace {

// Answers the page once, as a JSON text the page script unpacks.
void answer(WebKitScriptMessageReply* reply, JSCContext* context, const CommandOutcome& outcome) {
    Json envelope = Json::object();
    envelope["ok"] = outcome.ok;
    if (outcome.ok) envelope["value"] = outcome.value;
    else envelope["error"] = outcome.error;
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw and leave the page without an answer.
    const std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// window "orbisk-command-progress" with detail {id, command, done, total, stage?}.
CommandWorker::Progress progressEvents(ShellEnvironment& environment, const BridgeRequest& request) {
    // Without an id the page could not tell whose progress this is; the empty function makes the
    // worker skip reporting.
    if (request.id.empty()) return nullptr;
    // The id and command are copied, because the caller moves the originals into the worker's
    // call.
    return [&environment, id = request.id, command = request.command](const CommandProgress& step) {
        Json detail = Json{{"id", id}, {"command", command}, {"done", step.done}, {"total", step.total}};
        if (!step.stage.empty()) detail["stage"] = step.stage;
        dispatchPageEvent(environment.view, "orbisk-command-progress", detail);
    };
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& environment = *static_cast<ShellEnvironment*>(data);
    JSCContext* context = jsc_value_get_context(message);
    // The context is borrowed from the message, and an answer may come after this handler returns,
    // so both it and the reply are held until then.
    g_object_ref(context);
    webkit_script_message_reply_ref(reply);
    // Gives up both references, so every path must call it exactly once.
    auto finish = [reply, context](CommandOutcome outcome) {
        answer(reply, context, outcome);
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    };

    BridgeReading reading;
    if (jsc_value_is_string(message)) {
        char* text = jsc_value_to_string(message);
        reading = readBridgeRequest(std::string_view(text));
        g_free(text);
    } else {
        reading.error = "the bridge could not read this call";
    }
    if (!reading.request) {
        finish(CommandOutcome{false, nullptr, reading.error});
        return TRUE;
    }
    BridgeRequest& request = *reading.request;
    switch (request.kind) {
        case BridgeRequest::Kind::Invoke: {
            // Must come before the submit, which moves the id and command out of the request.
            CommandWorker::Progress progress = progressEvents(environment, request);
            environment.worker.submit(CommandWorker::Call{std::move(request.id), std::move(request.command),
                                                          std::move(request.arguments), std::move(progress), finish});
            break;
        }
        case BridgeRequest::Kind::Cancel:
            // The value tells whether a call with this id was found; the cancelled call still gets
            // its own answer.
            finish(CommandOutcome{true, Json(environment.worker.cancel(request.id)), ""});
            break;
        case BridgeRequest::Kind::Plugin:
            environment.plugins.call(request.group, request.operation, request.arguments, finish);
            break;
    }
    return TRUE;
}

}  // namespace

void installBridge(WebKitUserContentManager* manager, ShellEnvironment& environment) {
    WebKitUserScript* script = webkit_user_script_new(orbisk_bridge_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);

    // The detail after the colons must equal the name registered below, and connecting first means
    // no message arrives unheard.
    g_signal_connect(manager, "script-message-with-reply-received::orbiskShell", G_CALLBACK(onMessage), &environment);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "orbiskShell", nullptr);
}

}  // namespace orbisk::shell
