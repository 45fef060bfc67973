#pragma once
// The self-update: find a newer release in the manifest, download its file into the cache folder,
// check its minisign signature, and put it in place of the running executable. Nothing that has not
// verified against the configured key is ever installed; every failure throws UpdateError and leaves
// the installed executable as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "updater/http_fetch.hpp"
#include "updater/manifest.hpp"
#include "updater/minisign.hpp"

namespace orbisk::updater {

struct UpdaterConfig {
    std::string endpoint;   // the release manifest's address
    std::string publicKey;  // minisign public key text (see parsePublicKey); empty: updates are off
    TransferPolicy transfer;
    std::string currentVersion;
    std::string platform;
    std::filesystem::path downloadDir;  // downloaded releases wait here until installed
    std::filesystem::path target;       // the executable an update replaces
    std::size_t maxManifestBytes = 1 << 20;
    std::uint64_t maxDownloadBytes = std::uint64_t(512) << 20;
};

// The build's deployment settings, this version and platform, the cache folder and the given target.
// With testHooksAllowed (and hooks compiled in), ORBISK_UPDATE_ENDPOINT and ORBISK_UPDATE_PUBLIC_KEY
// replace the endpoint and key, and plain http from 127.0.0.1 is accepted.
UpdaterConfig configFromDeployment(bool testHooksAllowed, const std::filesystem::path& target);

// The offer when the manifest names a newer release for this platform whose address and signature
// are usable; nothing when the release is not newer. Throws UpdateError on every failure.
std::optional<UpdateOffer> checkForUpdate(const UpdaterConfig& config);

// Downloads the offer's file and verifies it; returns its path in the download folder.
// A file that fails verification is deleted. Throws UpdateError.
std::filesystem::path downloadUpdate(const UpdaterConfig& config, const UpdateOffer& offer, const ProgressFn& progress = {});

// Verifies the downloaded file once more and replaces the target with exactly the bytes verified.
// Throws UpdateError; the target is then unchanged.
void installUpdate(const UpdaterConfig& config, const UpdateOffer& offer, const std::filesystem::path& downloaded);

// The replacement itself: copies source into a new file beside target while checking the signature
// over the same bytes, then (only when it verifies) gives it target's mode, syncs it to disk and
// renames it over target. Throws UpdateError.
void installVerifiedFile(const std::filesystem::path& source, const MinisignPublicKey& key,
                         const MinisignSignature& signature, const std::filesystem::path& target,
                         std::uint64_t maxBytes);

// The running executable's path, also after it has been replaced on disk.
std::filesystem::path currentExecutablePath();

}  // namespace orbisk::updater
