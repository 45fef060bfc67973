/*
 * Answers requests for the application scheme from files embedded in the program. The request path
 * selects the bytes, a memory stream carries them, and the path also decides the content type.
 * Registration hooks the handler into the web context and must happen before the start page is
 * loaded.
 */
#include "shell/app_scheme.hpp"

#include <string>

#include "core/content_types.hpp"
#include "shell/embedded_content.hpp"

namespace orbisk::shell {
namespace {

void serve(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    auto bytes = embeddedFileBytes(path);
    if (!bytes) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such page: %s", path.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The memory stream does not copy its data, so the string has to live on the heap until the
    // stream is finished with it.
    auto* owned = new std::string(std::move(*bytes));
    GInputStream* stream = g_memory_input_stream_new_from_data(
        owned->data(), static_cast<gssize>(owned->size()), [](gpointer) {});
    // Ties the string's life to the stream: it is deleted when the stream is finalized, which may
    // be long after this function returns.
    g_object_set_data_full(G_OBJECT(stream), "orbisk-bytes", owned, [](gpointer p) { delete static_cast<std::string*>(p); });

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(owned->size()));
    webkit_uri_scheme_response_set_content_type(response, contentTypeFor(path).c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop only the local references; the request keeps what it still needs to deliver the
    // reply.
    g_object_unref(response);
    g_object_unref(stream);
}

}  // namespace

void registerAppScheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace orbisk::shell
