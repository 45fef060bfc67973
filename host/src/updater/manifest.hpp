#pragma once
// The release manifest at <site>/updates/latest.json:
//   {
//     "version": "1.4.0",                       semantic version of the release
//     "notes": "What's new ...",                optional
//     "pub_date": "2026-01-20T10:00:00Z",       optional, RFC 3339
//     "platforms": {
//       "linux-x86_64": { "url": "https://.../orbisk-studio", "signature": "<minisign signature>" }
//     }
//   }
// The url names the new executable itself; the signature is the text of its .minisig file or the
// base64 of that text. Keys the manifest form does not define are ignored.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orbisk::updater {

struct PlatformRelease {
    std::string url;
    std::string signature;
};

struct ReleaseManifest {
    std::string version;
    std::string notes;
    std::string pubDate;
    std::map<std::string, PlatformRelease> platforms;
};

// The release this host can install.
struct UpdateOffer {
    std::string version;
    std::string notes;
    std::string pubDate;
    std::string url;
    std::string signature;
};

// Throws UpdateError when the text is not a manifest of this form (a platform entry without an url
// or a signature, a version that is not semantic, ...).
ReleaseManifest parseManifest(std::string_view text);

// The offer for this platform when the manifest's version follows current; nothing otherwise.
std::optional<UpdateOffer> offerFor(const ReleaseManifest& manifest, const std::string& platform,
                                    const std::string& currentVersion);

// This build's entry in "platforms": "<os>-<architecture>", for example "linux-x86_64".
std::string platformKey();

}  // namespace orbisk::updater
