/*
 * Carries an update from check to installed file: checkForUpdate fetches the manifest and returns
 * an offer, downloadUpdate stores and verifies that release, and installUpdate puts it in the
 * target's place. The steps share no state beyond the UpdaterConfig, the offer and the downloaded
 * path that the caller passes along. Key and signature are parsed anew in each step, and the
 * signature is verified both after the download and during the install copy. Failures are reported
 * as UpdateError.
 */
#include "updater/updater.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app_identity.hpp"
#include "core/deployment_settings.hpp"
#include "core/unique_fd.hpp"
#include "core/user_paths.hpp"
#include "updater/update_error.hpp"

namespace fs = std::filesystem;

namespace orbisk::updater {
namespace {

std::string systemMessage(int errnum) { return std::strerror(errnum); }

// write may take only part of the data: if 40000 of 65536 bytes go out, the loop continues with
// the other 25536. An interrupted call is repeated, and after a failed one errno is left for the
// caller's message.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

UpdaterConfig configFromDeployment(bool testHooksAllowed, const fs::path& target) {
    UpdaterConfig config;
    config.endpoint = deployment::updateEndpoint();
    config.publicKey = deployment::kUpdatePublicKey;
    // The environment counts only when both the deployment constant and the caller allow it. An
    // unset or empty variable keeps the deployment's value.
    if (deployment::kUpdaterTestHooks && testHooksAllowed) {
        if (const char* endpoint = std::getenv("ORBISK_UPDATE_ENDPOINT"); endpoint && *endpoint) config.endpoint = endpoint;
        if (const char* key = std::getenv("ORBISK_UPDATE_PUBLIC_KEY"); key && *key) config.publicKey = key;
        config.transfer.allowLoopbackHttp = true;
    }
    config.currentVersion = identity::kVersion;
    config.platform = platformKey();
    config.downloadDir = cacheDir() / "updates";
    config.target = target;
    return config;
}

std::optional<UpdateOffer> checkForUpdate(const UpdaterConfig& config) {
    if (config.publicKey.empty()) throw UpdateError("Updates are not set up for this build");
    // Called only for its exception: a malformed key ends the check before any network traffic.
    parsePublicKey(config.publicKey);
    const std::string body = fetchText(config.endpoint, config.transfer, config.maxManifestBytes);
    std::optional<UpdateOffer> offer = offerFor(parseManifest(body), config.platform, config.currentVersion);
    if (!offer) return std::nullopt;
    // An offer that could never install is no offer.
    checkAddress(offer->url, config.transfer);
    // The result is dropped here too; downloadUpdate and installUpdate parse the signature again.
    parseSignature(offer->signature);
    return offer;
}

fs::path downloadUpdate(const UpdaterConfig& config, const UpdateOffer& offer, const ProgressFn& progress) {
    // Key and signature are parsed before the transfer, so a malformed one costs no download.
    const MinisignPublicKey key = parsePublicKey(config.publicKey);
    const MinisignSignature signature = parseSignature(offer.signature);
    // The version is a checked semantic version, so it is safe inside a file name.
    const fs::path file = config.downloadDir / (config.target.filename().string() + "-" + offer.version);
    downloadFile(offer.url, config.transfer, file, config.maxDownloadBytes, progress);

    // Reads the file back from disk, so the check covers what was stored and not just what was
    // received.
    UniqueFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    bool verified = false;
    if (in) {
        MinisignVerifier verifier(key, signature);
        std::vector<std::uint8_t> buffer(1 << 16);
        ssize_t n;
        while ((n = ::read(in.get(), buffer.data(), buffer.size())) > 0) verifier.update(buffer.data(), static_cast<std::size_t>(n));
        // The loop ends both at the end of the file, with 0, and on a read error, with -1; only
        // the first may go on to finish.
        verified = n == 0 && verifier.finish();
    }
    if (!verified) {
        std::error_code ignored;
        fs::remove(file, ignored);
        throw UpdateError("The downloaded update failed its signature check and was discarded");
    }
    return file;
}

void installUpdate(const UpdaterConfig& config, const UpdateOffer& offer, const fs::path& downloaded) {
    installVerifiedFile(downloaded, parsePublicKey(config.publicKey), parseSignature(offer.signature), config.target,
                        config.maxDownloadBytes);
    // Reached only after a successful install; if that throws, the download stays. A failed
    // removal does not undo the update, so it is ignored.
    std::error_code ignored;
    fs::remove(downloaded, ignored);
}

// Copies source to a temporary file while verifying the same bytes, then renames it over target.
// The signature thus covers exactly what is installed, even if source changed after an earlier
// check. Until the rename, each failure leaves target as it was.
void installVerifiedFile(const fs::path& source, const MinisignPublicKey& key, const MinisignSignature& signature,
                         const fs::path& target, std::uint64_t maxBytes) {
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) throw UpdateError("Could not read the downloaded update: " + systemMessage(errno));
    struct stat sourceInfo {};
    // fstat asks about the open descriptor, not the path, so the answer belongs to the file that
    // is read below.
    if (::fstat(in.get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode) ||
        static_cast<std::uint64_t>(sourceInfo.st_size) > maxBytes) {
        throw UpdateError("The downloaded update is not a file that can be installed");
    }
    struct stat targetInfo {};
    // The old application must exist, because its permission bits are carried over to the new
    // file.
    if (::stat(target.c_str(), &targetInfo) != 0) {
        throw UpdateError("Could not find the installed application at " + target.string() + ": " + systemMessage(errno));
    }

    // The new file sits beside the old one, so the final rename stays on one file system.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
    // mkostemp writes the chosen name over the X characters, so it needs a writable buffer with a
    // closing zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    UniqueFd out(::mkostemp(name.data(), O_CLOEXEC));
    if (!out) throw UpdateError("Could not write the update next to " + target.string() + ": " + systemMessage(errno));
    const fs::path temporary(name.data());
    // Does not return. Callers build the message before the call, so errno is read before unlink
    // can change it.
    auto fail = [&](const std::string& message) {
        ::unlink(temporary.c_str());
        throw UpdateError(message);
    };

    MinisignVerifier verifier(key, signature);
    std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t copied = 0;
    while (true) {
        ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("Could not read the downloaded update: " + systemMessage(errno));
        if (n == 0) break;
        copied += static_cast<std::uint64_t>(n);
        // Counted again while copying, because the file may have grown since fstat gave its size.
        if (copied > maxBytes) fail("The downloaded update is larger than allowed");
        verifier.update(buffer.data(), static_cast<std::size_t>(n));
        if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
            fail("Could not write the update next to " + target.string() + ": " + systemMessage(errno));
        }
    }
    // By now the whole copy is written, but only under the temporary name, so a mismatch costs
    // just that file.
    if (!verifier.finish()) fail("The update failed its signature check; nothing was installed");
    // mkostemp creates the file for its owner alone, without execute permission. A mode of 0100755
    // masked with 07777 gives 0755. fsync comes before the rename so that a crash cannot leave the
    // new name on unwritten data.
    if (::fchmod(out.get(), targetInfo.st_mode & 07777) != 0 || ::fsync(out.get()) != 0) {
        fail("Could not write the update next to " + target.string() + ": " + systemMessage(errno));
    }
    // Closed by hand because some file systems report a write error only at close, and a
    // destructor could not pass it on.
    if (const int error = out.close(); error != 0) {
        fail("Could not write the update next to " + target.string() + ": " + systemMessage(error));
    }
    // Replaces the name in one step: others see the old file or the new one, and a running process
    // keeps the old one open.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        fail("Could not replace " + target.string() + ": " + systemMessage(errno));
    }
    // The rename itself must survive a crash too.
    UniqueFd folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Best effort, since the new file is already in place.
    if (folder) ::fsync(folder.get());
}

fs::path currentExecutablePath() {
    std::vector<char> buffer(4096);
    // readlink adds no closing zero, so the string is built from the returned length. On failure
    // the path is empty, which callers must expect.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    // After the file was replaced, the kernel marks the old inode's name.
    const std::string deleted = " (deleted)";
    // The mark is 10 characters long: "/opt/app (deleted)" has 18 and is cut to the 8 of
    // "/opt/app".
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return path;
}

}  // namespace orbisk::updater
