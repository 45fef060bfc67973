/*
 * Fetches an address over libcurl, either into a string or into a file. Both ways start in
 * openTransfer, which checks the address and sets the protocol, certificate and stall rules, then
 * add their own write callback and size limit and run the transfer through perform. The callbacks
 * cannot throw through curl, so they note a refusal in a local Sink and return 0; the flags are
 * turned into an UpdateError once curl has returned.
 */
#include "updater/http_fetch.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

#include "core/app_identity.hpp"
#include "updater/update_error.hpp"

namespace orbisk::updater {
namespace {

// curl's global setup must run once before other curl use; call_once makes threads that arrive
// together wait for it.
void ensureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// curl allocates the text, so it is copied and then released with curl_free. A part the address
// lacks gives an empty string, which matches no scheme or host.
std::string urlPart(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return "";
    std::string text(value);
    curl_free(value);
    return text;
}

bool isLoopbackHttp(const std::string& address, const TransferPolicy& policy) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return false;
    return policy.allowLoopbackHttp && urlPart(url.get(), CURLUPART_SCHEME) == "http" &&
           urlPart(url.get(), CURLUPART_HOST) == "127.0.0.1";
}

Easy openTransfer(const std::string& url, const TransferPolicy& policy) {
    ensureCurl();
    checkAddress(url, policy);
    Easy easy(curl_easy_init());
    if (!easy) throw UpdateError("Could not start the update download");
    CURL* h = easy.get();
    static const std::string agent = std::string(identity::kProductName) + "/" + identity::kVersion;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    // The first request may use just the one scheme its address was accepted for.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, isLoopbackHttp(url, policy) ? "http" : "https");
    // Redirects are held to https even when the first request was loopback http, since
    // checkAddress sees only the starting address.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Makes an HTTP status of 400 or above a failed transfer, so an error page is not taken for
    // the body.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    // Keeps curl from using signals for timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, policy.connectTimeoutSeconds);
    // Together with the next option: a transfer slower than one byte a second for stallSeconds is
    // ended.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, policy.stallSeconds);
    return easy;
}

// tooLarge is read after the transfer: the write callback sets it when it refuses more bytes.
void perform(CURL* h, const std::string& url, const bool& tooLarge) {
    char message[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
    CURLcode code = curl_easy_perform(h);
    // A refusal by the write callback reaches here as a general write error, so the flag is tested
    // before the code. CURLE_FILESIZE_EXCEEDED is curl's own stop at the size limit.
    if (tooLarge || code == CURLE_FILESIZE_EXCEEDED) throw UpdateError("The update from " + url + " is larger than allowed");
    if (code != CURLE_OK) {
        // curl may leave the buffer empty; the general text for the code then stands in.
        std::string reason = message[0] ? message : curl_easy_strerror(code);
        throw UpdateError("Could not download " + url + ": " + reason);
    }
}

}  // namespace

void checkAddress(const std::string& address, const TransferPolicy& policy) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) {
        throw UpdateError("The update address is not valid: " + address);
    }
    if (urlPart(url.get(), CURLUPART_SCHEME) == "https" || isLoopbackHttp(address, policy)) return;
    throw UpdateError("The update address must use https: " + address);
}

std::string fetchText(const std::string& url, const TransferPolicy& policy, std::size_t maxBytes) {
    Easy easy = openTransfer(url, policy);
    struct Sink {
        std::string body;
        std::size_t limit;
        bool tooLarge = false;
    } sink{{}, maxBytes};
    // The plus turns the lambda into a plain function pointer, which the variadic curl_easy_setopt
    // needs.
    auto write = +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
        auto* s = static_cast<Sink*>(user);
        // With a limit of 100 and 90 bytes held, a piece of 16 would make 106 and is refused; a
        // piece of 10 just fits. Returning fewer bytes than offered makes curl stop.
        if (s->body.size() + size * count > s->limit) {
            s->tooLarge = true;
            return 0;
        }
        s->body.append(data, size * count);
        return size * count;
    };
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    // Lets curl refuse early when the server announces its size; the count in the callback covers
    // a body of unannounced length.
    curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    // Limits the whole transfer. downloadFile sets no such limit, since a large file on a slow
    // line may take long while still moving.
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, policy.manifestTimeoutSeconds);
    perform(easy.get(), url, sink.tooLarge);
    return sink.body;
}

void downloadFile(const std::string& url, const TransferPolicy& policy, const std::filesystem::path& destination,
                  std::uint64_t maxBytes, const ProgressFn& progress) {
    Easy easy = openTransfer(url, policy);
    std::filesystem::path part = destination;
    // Appending keeps the full name: app-1.4.0 becomes app-1.4.0.part, where replacing the
    // extension would cut off the last number.
    part += ".part";
    std::error_code ignored;
    // A failure here is left to fopen, which then reports that the file cannot be written.
    std::filesystem::create_directories(destination.parent_path(), ignored);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(part.c_str(), "wb"), &std::fclose);
    if (!file) {
        throw UpdateError("Could not write the update to " + part.string() + ": " +
                          std::generic_category().message(errno));
    }
    struct Sink {
        FILE* file;
        std::uint64_t received = 0;
        std::uint64_t limit;
        bool tooLarge = false;
        // Kept apart from tooLarge because both make the callback return 0, and curl reports the
        // two alike.
        bool writeFailed = false;
        const ProgressFn* progress;
    } sink{file.get(), 0, maxBytes, false, false, &progress};
    auto write = +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
        auto* s = static_cast<Sink*>(user);
        std::size_t n = size * count;
        if (s->received + n > s->limit) {
            s->tooLarge = true;
            return 0;
        }
        if (std::fwrite(data, 1, n, s->file) != n) {
            s->writeFailed = true;
            return 0;
        }
        s->received += n;
        return n;
    };
    auto xfer = +[](void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) -> int {
        auto* s = static_cast<Sink*>(user);
        // Calls before the first byte are skipped, as is an empty progress function. The total is
        // 0 while the server has not told the length.
        if (*s->progress && now > 0) (*s->progress)(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total));
        return 0;
    };
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, xfer);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);
    try {
        try {
            perform(easy.get(), url, sink.tooLarge);
        } catch (const UpdateError&) {
            // curl would blame the transfer; the flag shows that the disk was the cause.
            if (sink.writeFailed) throw UpdateError("Could not write the update to " + part.string());
            throw;
        }
        // fwrite may only have filled the stdio buffer, so a full disk can first show at this
        // flush.
        if (sink.writeFailed || std::fflush(file.get()) != 0) {
            throw UpdateError("Could not write the update to " + part.string());
        }
        if (sink.received == 0) throw UpdateError("The update from " + url + " is empty");
        file.reset();
        std::error_code renamed;
        std::filesystem::rename(part, destination, renamed);
        if (renamed) throw UpdateError("Could not write the update to " + destination.string() + ": " + renamed.message());
    } catch (...) {
        // Closes the file before removing it. If it was already closed, the pointer is null and
        // this does nothing.
        file.reset();
        std::filesystem::remove(part, ignored);
        throw;
    }
}

}  // namespace orbisk::updater
