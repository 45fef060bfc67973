/*
 * Checks a request in a fixed order (origin, method, address, body) before any byte reaches the
 * import store, so a refused request leaves the store untouched. serve makes the checks, and its
 * branches end in answer, which finishes the request with a status and a short text. For an
 * accepted chunk that text is the number appendBytes returns, in decimal; for a StudioError it is
 * the error's own text.
 */
#include "shell/import_scheme.hpp"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "core/studio_error.hpp"
#include "imports/chunked_import.hpp"
#include "shell/app_scheme.hpp"

namespace orbisk::shell {
namespace {

// serve compares the request's Origin with this string and answer sends the same one back as the
// allowed origin, so the two cannot drift apart.
const std::string& editorOrigin() {
    static const std::string origin = std::string(kAppScheme) + "://app";
    return origin;
}

void answer(WebKitURISchemeRequest* request, guint status, const char* reason, const std::string& text) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Only the editor may read the answer.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", editorOrigin().c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_append(headers, "Vary", "Origin");
    // The stream only borrows these bytes, and WebKit may still read them after this function has
    // returned. The copy is therefore attached to the stream object and deleted with it.
    auto* owned = new std::string(text);
    GInputStream* body = g_memory_input_stream_new_from_data(owned->data(), static_cast<gssize>(owned->size()), nullptr);
    g_object_set_data_full(G_OBJECT(body), "orbisk-text", owned, [](gpointer p) { delete static_cast<std::string*>(p); });
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, static_cast<gint64>(owned->size()));
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(body);
}

// "/<import id>/<offset>" into its parts.
bool parsePath(const char* path, std::string& importId, std::uint64_t& offset) {
    if (!path || path[0] != '/') return false;
    const std::string text(path + 1);
    const auto slash = text.find('/');
    if (slash == std::string::npos || slash == 0) return false;
    importId = text.substr(0, slash);
    const char* first = text.data() + slash + 1;
    const char* last = text.data() + text.size();
    if (first == last) return false;
    // The number must fill the rest of the path: "/ab/4096" gives "ab" and 4096, while "/ab/12x",
    // "/ab/-1", "/ab/1/2" and a number beyond 64 bits are refused.
    auto [end, error] = std::from_chars(first, last, offset);
    return error == std::errc() && end == last;
}

// Reads the whole body, refusing one longer than a chunk may be. A missing body is an empty chunk.
bool readBody(WebKitURISchemeRequest* request, std::vector<char>& bytes) {
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    bytes.clear();
    if (!body) return true;
    // Room for one byte more than allowed: a body of exactly kMaxChunkBytes passes, and a longer
    // one shows itself by filling the extra byte, without the rest being read.
    bytes.resize(ChunkedImports::kMaxChunkBytes + 1);
    gsize read = 0;
    const gboolean ok = g_input_stream_read_all(body, bytes.data(), bytes.size(), &read, nullptr, nullptr);
    g_object_unref(body);
    bytes.resize(read);
    return ok && read <= ChunkedImports::kMaxChunkBytes;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    SoupMessageHeaders* requestHeaders = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = requestHeaders ? soup_message_headers_get_one(requestHeaders, "Origin") : nullptr;
    // A request without an Origin header is refused like one from a foreign origin.
    if (!origin || editorOrigin() != origin) return answer(request, 403, "Forbidden", "Only the editor may import");
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::strcmp(method, "POST") != 0) return answer(request, 405, "Method Not Allowed", "");

    std::string importId;
    std::uint64_t offset = 0;
    if (!parsePath(webkit_uri_scheme_request_get_path(request), importId, offset)) {
        return answer(request, 400, "Bad Request", "Not an import chunk address");
    }
    std::vector<char> bytes;
    if (!readBody(request, bytes)) {
        return answer(request, 413, "Content Too Large", "An import chunk may carry at most 12 MiB");
    }
    try {
        const std::uint64_t received = chunkedImports().appendBytes(importId, offset, bytes.data(), bytes.size());
        answer(request, 200, "OK", std::to_string(received));
    } catch (const StudioError& error) {
        // The status separates the two cases for the page: 409 when the import refused the chunk
        // as InvalidAsset, 500 for other kinds of StudioError.
        const bool refused = error.kind() == StudioError::Kind::InvalidAsset;
        answer(request, refused ? 409 : 500, refused ? "Conflict" : "Internal Server Error", error.text());
    }
}

}  // namespace

void installImportScheme(ShellEnvironment& environment) {
    webkit_web_context_register_uri_scheme(environment.context, kImportScheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(environment.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kImportScheme);
    // The editor's page has another scheme and so another origin. Its requests get here only
    // because the scheme takes part in CORS, and it can read the reply only through the header
    // answer adds.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kImportScheme);
}

}  // namespace orbisk::shell
