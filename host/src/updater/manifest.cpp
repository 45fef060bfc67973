/*
 * Reads the release manifest's JSON into a ReleaseManifest and picks from it the release for one
 * platform. parseManifest checks the whole document before returning, so offerFor can copy the
 * fields without checking them again. A malformed manifest throws UpdateError, while a sound one
 * with nothing to install gives an empty result.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "updater/update_error.hpp"
#include "updater/version.hpp"

namespace orbisk::updater {
namespace {

// Absent and null both read as empty text; another type, such as a number, is an error.
std::string optionalText(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    if (!it->is_string()) throw UpdateError(std::string("The release manifest's \"") + key + "\" is not text");
    return it->get<std::string>();
}

std::string requiredText(const nlohmann::json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    // An empty string counts as missing. get_ref looks at the stored text without copying it.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        throw UpdateError("The release manifest has no \"" + std::string(key) + "\" for " + where);
    }
    return it->get<std::string>();
}

}  // namespace

ReleaseManifest parseManifest(std::string_view text) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) throw UpdateError("The release manifest is not a JSON object");
    ReleaseManifest manifest;
    manifest.version = requiredText(document, "version", "the release");
    if (!parseVersion(manifest.version)) throw UpdateError("The release manifest's version is not a semantic version");
    manifest.notes = optionalText(document, "notes");
    manifest.pubDate = optionalText(document, "pub_date");
    auto platforms = document.find("platforms");
    if (platforms == document.end() || !platforms->is_object()) throw UpdateError("The release manifest lists no platforms");
    // Entries for other platforms are checked too: one without a signature fails the whole
    // manifest, even if this host's entry is complete.
    for (auto& [name, entry] : platforms->items()) {
        if (!entry.is_object()) throw UpdateError("The release manifest's entry for " + name + " is not an object");
        manifest.platforms[name] = PlatformRelease{requiredText(entry, "url", name), requiredText(entry, "signature", name)};
    }
    return manifest;
}

std::optional<UpdateOffer> offerFor(const ReleaseManifest& manifest, const std::string& platform,
                                    const std::string& currentVersion) {
    if (!isNewerVersion(manifest.version, currentVersion)) return std::nullopt;
    auto it = manifest.platforms.find(platform);
    // A newer release not built for this platform means no update, not an error.
    if (it == manifest.platforms.end()) return std::nullopt;
    return UpdateOffer{manifest.version, manifest.notes, manifest.pubDate, it->second.url, it->second.signature};
}

// The parts are chosen when compiling, so a 32-bit x86 build reports i686 even on a 64-bit system.
// The result must equal a manifest key exactly.
std::string platformKey() {
#if defined(__linux__)
    const std::string os = "linux";
#elif defined(__APPLE__)
    const std::string os = "darwin";
#else
    const std::string os = "unknown";
#endif
#if defined(__x86_64__)
    return os + "-x86_64";
#elif defined(__aarch64__)
    return os + "-aarch64";
#elif defined(__arm__)
    return os + "-armv7";
#elif defined(__i386__)
    return os + "-i686";
#else
    return os + "-unknown";
#endif
}

}  // namespace orbisk::updater
