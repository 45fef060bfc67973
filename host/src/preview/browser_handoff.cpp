/*
 * Checks an address against two allow rules and, when either accepts it, hands it to an external
 * opener program. openInBrowser runs that check before it does anything else, so a refused address
 * throws and no process is started. The opener is spawned directly, without a shell, and its exit
 * status is ignored: callers learn only whether it could be started.
 */
#include "preview/browser_handoff.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "core/studio_error.hpp"
#include "preview/handoff_settings.hpp"

extern char** environ;

namespace orbisk {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isLocalPreviewAddress(std::string_view address) {
    constexpr std::string_view kPrefix = "http://127.0.0.1:";
    if (address.substr(0, kPrefix.size()) != kPrefix) return false;
    std::size_t i = kPrefix.size();
    std::size_t digits = i;
    while (i < address.size() && isAsciiDigit(address[i])) ++i;
    if (i == digits) return false;
    for (; i < address.size(); ++i) {
        char c = address[i];
        if (!isAsciiAlnum(c) && std::string_view("/#=._-").find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool isUnicodeWhiteSpace(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

bool isAllowedOutsideAddress(std::string_view address) {
    bool prefixed = false;
    for (std::string_view prefix : settings::kBrowserAddressPrefixes) {
        if (address.substr(0, prefix.size()) == prefix) prefixed = true;
    }
    if (!prefixed || address.size() >= 2048) return false;
    for (std::size_t i = 0; i < address.size();) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        // The lead byte gives the sequence length, and the loop below adds six bits per further
        // byte. E2 80 A8 starts with 2, becomes 0x80, then 0x2028, a line separator, and is
        // refused.
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        // A sequence cut off by the end is refused here, which also keeps the loop below from
        // reading past the address.
        if (i + length > address.size()) return false;
        std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(address[i + k]) & 0x3F);
        i += length;
        if (isUnicodeWhiteSpace(cp) || cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) return false;
        // The range test must come before the cast: U+0122 cut to one byte would look like a
        // double quote.
        if (cp < 0x80 && std::string_view("\"<>\\^{|}`").find(static_cast<char>(cp)) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isAllowedBrowserAddress(const std::string& address) {
    return isLocalPreviewAddress(address) || isAllowedOutsideAddress(address);
}

void openInBrowser(const std::string& address) {
    if (!isAllowedBrowserAddress(address)) throw StudioError::filesystem("That address can't be opened from here");

    const char* configured = std::getenv(settings::kBrowserOpenerVariable);
    // A variable that is set but empty counts as unset.
    std::string opener = configured && *configured ? configured : settings::kBrowserOpener;
    std::string argument = address;
    char* argv[] = {opener.data(), argument.data(), nullptr};

    // The opener gets a session of its own, a clean signal mask and default SIGPIPE handling, so that
    // the browser it starts neither inherits the host's signal set-up nor ends with the host.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    // Returns the error number instead of setting errno, so rc is what gets reported.
    int rc = posix_spawnp(&pid, opener.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) throw StudioError::fromErrno(rc);

    // Not waited for by the command; a detached thread reaps it so that no zombie stays behind.
    try {
        // pid is captured by value because the thread outlives this call.
        std::thread([pid] {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the finished opener stays a zombie until the host ends; the address is open.
    }
}

}  // namespace orbisk
