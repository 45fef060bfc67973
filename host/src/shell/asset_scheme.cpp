/*
 * Serves local files to the page under the asset scheme and sends audio and video through a relay.
 * A request's address is turned into a path, the path is opened through the asset scope, and the
 * Range header decides between a full, a partial and a refused answer. The body is a custom
 * GInputStream that owns the file descriptor and reads on demand. Replies pass through one
 * finishing function, which takes over the body and the headers. Installation needs a context and
 * a view, and belongs before the first page load.
 */
#include "shell/asset_scheme.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "assets/asset_address.hpp"
#include "assets/asset_scope.hpp"
#include "assets/media_relay.hpp"
#include "core/content_types.hpp"
#include "core/studio_error.hpp"
#include "net/http_request.hpp"
#include "shell/app_scheme.hpp"

// A stream over one byte range of an open file. WebKit reads it on a GLib worker thread through
// the default asynchronous read, so a large video is read piece by piece as the player asks, never whole.
G_DECLARE_FINAL_TYPE(OrbiskFileRangeStream, orbisk_file_range_stream, ORBISK, FILE_RANGE_STREAM, GInputStream)

struct _OrbiskFileRangeStream {
    // Must stay the first member, because GObject casts between this struct and its parent type by
    // address.
    GInputStream parent_instance;
    int fd;
    // The next read starts here. Reads move offset up and remaining down by the same amount, so
    // their sum stays at the end of the range.
    guint64 offset;
    guint64 remaining;
};

G_DEFINE_TYPE(OrbiskFileRangeStream, orbisk_file_range_stream, G_TYPE_INPUT_STREAM)

static gssize orbisk_file_range_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                                            GError** error) {
    OrbiskFileRangeStream* self = ORBISK_FILE_RANGE_STREAM(stream);
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    // Zero tells the caller that the stream has ended. Without this early return, a finished range
    // would reach pread with a length of 0 and be reported as a shortened file.
    if (self->remaining == 0) return 0;
    // Capping at remaining keeps a large buffer from receiving bytes beyond the requested range.
    const gsize wanted = static_cast<gsize>(MIN(static_cast<guint64>(count), self->remaining));
    for (;;) {
        // pread takes the position as an argument and leaves the descriptor's own file position
        // unused. A read interrupted by a signal is simply repeated.
        ssize_t n = pread(self->fd, buffer, wanted, static_cast<off_t>(self->offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // errno is copied first because the calls that build the message may change it.
            const int code = errno;
            g_set_error(error, G_IO_ERROR, g_io_error_from_errno(code), "%s", g_strerror(code));
            return -1;
        }
        if (n == 0) {
            // The file became shorter than the length already announced.
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "The file was shortened while it was read");
            return -1;
        }
        // A short read is normal. With offset 100 and remaining 10, a read of 4 bytes leaves 104
        // and 6, and the next call carries on from there.
        self->offset += static_cast<guint64>(n);
        self->remaining -= static_cast<guint64>(n);
        return n;
    }
}

static gboolean orbisk_file_range_stream_close(GInputStream* stream, GCancellable*, GError**) {
    OrbiskFileRangeStream* self = ORBISK_FILE_RANGE_STREAM(stream);
    if (self->fd >= 0) close(self->fd);
    // Marks the descriptor as closed. Its number may soon belong to another file, which finalize
    // would otherwise close.
    self->fd = -1;
    return TRUE;
}

static void orbisk_file_range_stream_finalize(GObject* object) {
    OrbiskFileRangeStream* self = ORBISK_FILE_RANGE_STREAM(object);
    // GInputStream closes itself when disposed, so usually nothing is left to do here; this covers
    // a descriptor that is still open.
    if (self->fd >= 0) close(self->fd);
    G_OBJECT_CLASS(orbisk_file_range_stream_parent_class)->finalize(object);
}

// Only the blocking read and close are supplied. The base class builds its asynchronous versions
// by running these on a worker thread.
static void orbisk_file_range_stream_class_init(OrbiskFileRangeStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = orbisk_file_range_stream_finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = orbisk_file_range_stream_read;
    G_INPUT_STREAM_CLASS(klass)->close_fn = orbisk_file_range_stream_close;
}

// GObject fills a new instance with zeros, and 0 is a valid descriptor. Without -1, a stream
// dropped before it was given a file would close standard input.
static void orbisk_file_range_stream_init(OrbiskFileRangeStream* self) { self->fd = -1; }

namespace orbisk::shell {
namespace {

// Takes over `fd`.
GInputStream* fileRangeStream(int fd, guint64 offset, guint64 length) {
    auto* stream = ORBISK_FILE_RANGE_STREAM(g_object_new(orbisk_file_range_stream_get_type(), nullptr));
    stream->fd = fd;
    stream->offset = offset;
    stream->remaining = length;
    return G_INPUT_STREAM(stream);
}

// Takes over the caller's references to body and headers, so neither may be used after this call.
// The length must match what the body will deliver.
void finish(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, guint status, const char* reason,
            const std::string& contentType, SoupMessageHeaders* headers) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, contentType.c_str());
    // Replacing instead of appending leaves a single Content-Type, whatever the caller had put in.
    soup_message_headers_replace(headers, "Content-Type", contentType.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    // The response holds its own reference to the body, so the stream lives on until WebKit has
    // read it.
    g_object_unref(body);
}

// The editor's pages may read what they load (canvas pixels, WebGL textures); no other origin may.
void allowEditorOrigin(SoupMessageHeaders* requestHeaders, SoupMessageHeaders* headers) {
    const char* origin = requestHeaders ? soup_message_headers_get_one(requestHeaders, "Origin") : nullptr;
    const std::string editorOrigin = std::string(kAppScheme) + "://app";
    // The comparison is exact. A request without an Origin header, or with another one, gets none
    // of these headers and the file is still served.
    if (origin && editorOrigin == origin) {
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin);
        // Scripts reading a cross-origin reply see only a few basic headers unless the others are
        // named here.
        soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length");
        // The reply depends on who asks, so a cache must not reuse it for another origin.
        soup_message_headers_append(headers, "Vary", "Origin");
    }
}

void refuse(WebKitURISchemeRequest* request, guint status, const char* reason) {
    // The stream keeps a pointer to these bytes without copying them, so they need static storage.
    static const char kBody[] = "";
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The editor may read the status of a refusal too.
    allowEditorOrigin(webkit_uri_scheme_request_get_http_headers(request), headers);
    GInputStream* body = g_memory_input_stream_new_from_data(kBody, 0, nullptr);
    finish(request, body, 0, status, reason, "text/plain; charset=utf-8", headers);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    const char* address = webkit_uri_scheme_request_get_uri(request);
    const std::optional<std::string> path = assetPathFromAddress(address ? address : "");
    if (!path) return refuse(request, 400, "Bad Request");

    ScopedFile file;
    // After Opened this function is responsible for file.fd. The unsatisfiable branch closes it,
    // and the other answers hand it to the stream.
    switch (openScopedFile(assetScope(), *path, file)) {
        case ScopedOpen::NotFound: return refuse(request, 404, "Not Found");
        case ScopedOpen::Refused: return refuse(request, 403, "Forbidden");
        case ScopedOpen::Opened: break;
    }

    SoupMessageHeaders* requestHeaders = webkit_uri_scheme_request_get_http_headers(request);
    const char* rangeHeader = requestHeaders ? soup_message_headers_get_one(requestHeaders, "Range") : nullptr;
    ByteRange range;
    // The range is used for the body only when the answer is Partial; any other satisfiable answer
    // sends the whole file.
    const RangeAnswer answer = parseRangeHeader(rangeHeader, file.size, range);

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Accept-Ranges", "bytes");
    allowEditorOrigin(requestHeaders, headers);
    const std::string contentType = contentTypeFor(*path);

    if (answer == RangeAnswer::Unsatisfiable) {
        // No file stream is made on this branch, so the descriptor has to be closed by hand.
        close(file.fd);
        soup_message_headers_append(headers, "Content-Range", contentRangeHeader(answer, range, file.size).c_str());
        GInputStream* body = g_memory_input_stream_new();
        return finish(request, body, 0, 416, "Range Not Satisfiable", contentType, headers);
    }

    const guint64 first = answer == RangeAnswer::Partial ? range.first : 0;
    // Both ends of a range are included, hence the 1. For a file of 1000 bytes, first 200 and last
    // 299 give a length of 100, while a full answer starts at 0 with a length of 1000.
    const guint64 length = answer == RangeAnswer::Partial ? range.last - range.first + 1 : file.size;
    if (answer == RangeAnswer::Partial) {
        soup_message_headers_append(headers, "Content-Range", contentRangeHeader(answer, range, file.size).c_str());
    }
    // For HEAD this still states the length a GET would deliver, although the body sent is empty.
    soup_message_headers_append(headers, "Content-Length", std::to_string(length).c_str());
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const bool headOnly = method && std::strcmp(method, "HEAD") == 0;
    // A HEAD request also gets a file stream, with nothing remaining: it reports its end at once
    // and still closes the descriptor.
    GInputStream* body = fileRangeStream(file.fd, first, headOnly ? 0 : length);
    finish(request, body, headOnly ? 0 : static_cast<gint64>(length), answer == RangeAnswer::Partial ? 206 : 200,
           answer == RangeAnswer::Partial ? "Partial Content" : "OK", contentType, headers);
}

// Points the page's audio and video elements at the media relay: WebKitGTK's player cannot load
// through an application scheme. Every other use of a file address (pictures, fetch) stays on the scheme.
constexpr const char* kMediaAddressScript = R"JS((() => {
  const scheme = "orbisk-asset://localhost/";
  const relay = "@RELAY@/";
  const toRelay = (value) => {
    const text = String(value);
    return text.startsWith(scheme) ? relay + text.slice(scheme.length) : value;
  };
  for (const type of [HTMLMediaElement, HTMLSourceElement]) {
    const property = Object.getOwnPropertyDescriptor(type.prototype, "src");
    Object.defineProperty(type.prototype, "src", {
      ...property,
      set(value) { property.set.call(this, toRelay(value)); },
    });
  }
  const setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    const media = this instanceof HTMLMediaElement || this instanceof HTMLSourceElement;
    return setAttribute.call(this, name, media && String(name).toLowerCase() === "src" ? toRelay(value) : value);
  };
})();)JS";

// One relay serves the whole process, while the script is added to the content manager of each
// environment passed in.
void installMediaRelay(ShellEnvironment& environment) {
    // Lives as long as the process; never torn down, so leaving never waits for a player's connection.
    static MediaRelay* relay = nullptr;
    if (!relay) {
        // The relay receives the same scope as the scheme handler and the editor's origin.
        auto* started = new MediaRelay(assetScope(), std::string(kAppScheme) + "://app");
        try {
            started->start();
        } catch (const StudioError&) {
            // The static pointer is still null at this point, so a later call will try to start a
            // relay again.
            delete started;
            return;  // pictures still load; audio and video cannot
        }
        relay = started;
    }
    std::string script = kMediaAddressScript;
    // The 7 is the length of the placeholder. The script adds the slash after the base address
    // itself and keeps whatever followed "localhost/" in the file's address.
    script.replace(script.find("@RELAY@"), 7, relay->baseAddress());
    // Injection at document start replaces the src setters before the page's own scripts can use
    // them. Frames inside the page do not get the script.
    WebKitUserScript* user = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(environment.view), user);
    webkit_user_script_unref(user);
}

}  // namespace

// Call this once the context and the view both exist: the scheme is registered on the context, but
// the relay's script goes to the view's content manager.
void installAssetScheme(ShellEnvironment& environment) {
    webkit_web_context_register_uri_scheme(environment.context, kAssetScheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(environment.context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
    // The editor page has a different origin from the assets, so its fetches need the scheme to
    // take part in CORS; allowEditorOrigin then supplies the matching headers.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
    installMediaRelay(environment);
}

}  // namespace orbisk::shell
