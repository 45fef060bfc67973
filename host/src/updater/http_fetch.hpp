#pragma once
// HTTPS transfers of the self-update (libcurl): the release manifest and the release file.
// Certificates are always verified; plain http is accepted only from 127.0.0.1 and only when the
// policy allows it (the desktop tests' local release server).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace orbisk::updater {

struct TransferPolicy {
    bool allowLoopbackHttp = false;
    long connectTimeoutSeconds = 15;
    long manifestTimeoutSeconds = 30;
    long stallSeconds = 60;  // a download that moves no byte for this long is given up
};

using ProgressFn = std::function<void(std::uint64_t received, std::uint64_t total)>;

// Throws UpdateError unless the address may be fetched under the policy.
void checkAddress(const std::string& url, const TransferPolicy& policy);

// The body of a successful GET, at most maxBytes long. Throws UpdateError.
std::string fetchText(const std::string& url, const TransferPolicy& policy, std::size_t maxBytes);

// Writes the body of a successful GET to destination (through a ".part" file beside it, so a broken
// transfer leaves nothing under that name). At most maxBytes. Throws UpdateError.
void downloadFile(const std::string& url, const TransferPolicy& policy, const std::filesystem::path& destination,
                  std::uint64_t maxBytes, const ProgressFn& progress = {});

}  // namespace orbisk::updater
