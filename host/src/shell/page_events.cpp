/*
 * Builds a one-line script that dispatches a CustomEvent and has the web view evaluate it
 * asynchronously. A given callback is moved to the heap and travels through WebKit as user data to
 * onEvaluated, which calls it once and deletes it. Without a callback the outcome is dropped.
 */
#include "shell/page_events.hpp"

namespace orbisk::shell {
namespace {

void onEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
    auto* delivered = static_cast<std::function<void(bool)>*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    (*delivered)(error == nullptr);
    delete delivered;
}

}  // namespace

void dispatchPageEvent(WebKitWebView* view, const std::string& name, const Json& detail,
                       std::function<void(bool)> delivered) {
    // With no view the callback is called right here, before the function returns, not later from
    // the main loop.
    if (!view) {
        if (delivered) delivered(false);
        return;
    }
    // JSON printed as ASCII is a valid script literal whatever the texts hold.
    const std::string init =
        detail.is_null() ? "" : ", {detail: " + detail.dump(-1, ' ', true, Json::error_handler_t::replace) + "}";
    // Name "a" with detail {"n":1} becomes window.dispatchEvent(new CustomEvent("a", {detail:
    // {"n":1}}));
    const std::string script = "window.dispatchEvent(new CustomEvent(" + Json(name).dump(-1, ' ', true) + init + "));";
    if (!delivered) {
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, onEvaluated,
                                        new std::function<void(bool)>(std::move(delivered)));
}

}  // namespace orbisk::shell
