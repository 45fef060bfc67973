// The self-update: versions, the release manifest, minisign signatures made by the real minisign
// tool, and the whole check / download / install path against a release server on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "core/deployment_settings.hpp"
#include "temp_home.hpp"
#include "updater/manifest.hpp"
#include "updater/update_error.hpp"
#include "updater/updater.hpp"
#include "updater/version.hpp"

namespace fs = std::filesystem;
using namespace orbisk::updater;
using orbisk::testing::TempHome;

namespace {

// ENCODED_LEN counts the terminating NUL that sodium writes, so the last byte is cut off again: 3
// input bytes give a buffer of 5 and a result of 4 characters.
std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

// Binary mode keeps the bytes exact for signing and comparing. A file that cannot be opened reads
// as an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The command goes through the shell, so callers put their paths in single quotes. A failed ASSERT
// leaves this function but not its caller, which goes on with the failure recorded.
void runTool(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// A key pair made by minisign itself, without a password.
struct KeyPair {
    fs::path publicFile, secretFile;
    std::string configured() const { return base64(slurp(publicFile)); }  // the 152-character form
    // Takes the second line of the .pub file, the bare key without the comment line above it.
    // parsePublicKey is expected to accept this form as well as configured().
    std::string keyLine() const {
        std::string text = slurp(publicFile);
        std::string line = text.substr(text.find('\n') + 1);
        return line.substr(0, line.find('\n'));
    }
};

// The pair holds paths, not key material, so the files in dir must stay in place for as long as
// the pair is used. -W skips the password prompt, which would block an unattended run.
KeyPair makeKeyPair(const fs::path& dir, const std::string& name) {
    KeyPair pair{dir / (name + ".pub"), dir / (name + ".key")};
    runTool("minisign -G -f -W -p '" + pair.publicFile.string() + "' -s '" + pair.secretFile.string() + "'");
    return pair;
}

// The text of the .minisig file minisign writes for file.
std::string signFile(const KeyPair& keys, const fs::path& file, bool legacy = false) {
    // The signature file has a fixed name beside the signed file, so signing the same file again
    // overwrites it. The returned text is what keeps an earlier signature usable, as when one file
    // is signed both prehashed and legacy.
    const fs::path sig = file.string() + ".minisig";
    runTool("minisign -S -W " + std::string(legacy ? "-l " : "") + "-s '" + keys.secretFile.string() + "' -m '" +
            file.string() + "' -x '" + sig.string() + "'");
    return slurp(sig);
}

// Serves fixed bodies by path, one request per connection.
class ReleaseServer {
public:
    // The port is left at 0, so the kernel picks a free one and getsockname reads it back for
    // url(). Listening starts before the thread does, so a client may connect as soon as the
    // constructor returns; its connection waits in the queue.
    ReleaseServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ReleaseServer() {
        // The order matters: the flag ends the loop in serve(), the join waits for it, and then
        // the listener can be closed with no thread still polling it.
        stopping_ = true;
        thread_.join();
        close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Replaces an earlier body at the same path, which is how a test publishes a new manifest
    // while the server runs.
    void put(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        bodies_[path] = std::move(body);
    }
    // A path that was not requested yet gets an entry of 0 from operator[], so the method cannot
    // be const.
    int hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }

private:
    void serve() {
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            // The 50 ms timeout lets an idle server notice stopping_; a blocking accept would hang
            // the join in the destructor.
            if (poll(&ready, 1, 50) <= 0) continue;
            int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::string request;
            char buffer[4096];
            // A request may arrive in pieces, so reading goes on until the blank line that ends
            // the head. A request body is not looked at.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // Expects a request line that starts with "GET ", so the path begins at index 4. In
            // "GET /updates/latest.json HTTP/1.1" the next space is at 24, which gives 24 - 4 = 20
            // characters.
            std::string path = request.substr(4, request.find(' ', 4) - 4);
            std::string response;
            {
                // The lock covers the count and the copy of the body into response, and is
                // released before sending, so a slow client does not hold up put() or hits().
                std::lock_guard lock(mutex_);
                // Counted before the lookup, so requests answered with 404 are included.
                ++hits_[path];
                auto it = bodies_.find(path);
                if (it == bodies_.end()) {
                    response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                } else {
                    response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) +
                               "\r\nConnection: close\r\n\r\n" + it->second;
                }
            }
            // send may take just part of a large body, so the loop continues from what was
            // accepted. MSG_NOSIGNAL turns a client that hangs up early into an error return,
            // where SIGPIPE would end the test process.
            for (std::size_t sent = 0; sent < response.size();) {
                ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            close(client);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    // Guards bodies_ and hits_, which the test thread and the serving thread both use.
    std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    std::map<std::string, int> hits_;
    std::thread thread_;
};

// Directory order is unspecified, so the names are sorted to compare with a fixed list. Hidden
// files are listed too, so a leftover temporary with a leading dot would show up.
std::vector<std::string> folderEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(UpdateVersions, SemanticOrderAndForm) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    };
    // The rows pin down the ordering rules. Numbers compare as numbers (1.10.0 is above 1.9.0,
    // rc.10 above rc.9), a pre-release ranks below its release, and build metadata after + does
    // not count. With equal beginnings the longer pre-release wins, and a numeric part ranks below
    // a word, so alpha.1 is below alpha.beta. A leading v is accepted. The last row has a major
    // number too large for 64 bits, which must be refused and not wrap around.
    const Case cases[] = {
        {"1.3.5", "1.3.4", true},          {"1.4.0", "1.3.4", true},        {"2.0.0", "1.99.99", true},
        {"1.10.0", "1.9.0", true},         {"v1.4.0", "1.3.4", true},       {"1.3.4", "1.3.4", false},
        {"1.3.3", "1.3.4", false},         {"1.3.4+build.7", "1.3.4", false}, {"1.4.0-beta.1", "1.3.4", true},
        {"1.3.4-rc.1", "1.3.4", false},    {"1.4.0", "1.4.0-rc.2", true},   {"1.4.0-rc.10", "1.4.0-rc.9", true},
        {"1.4.0-alpha.1", "1.4.0-alpha", true}, {"1.4.0-beta", "1.4.0-alpha.9", true}, {"1.4.0-alpha.1", "1.4.0-alpha.beta", false},
        // Not semantic versions: never newer.
        {"1.4", "1.3.4", false},           {"01.4.0", "1.3.4", false},      {"1.4.0-", "1.3.4", false},
        {"1.4.0-01", "1.3.4", false},      {"latest", "1.3.4", false},      {"", "1.3.4", false},
        {"1.4.0.1", "1.3.4", false},       {"99999999999999999999.0.0", "1.3.4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewerVersion(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    }
}

TEST(UpdateManifest, OffersANewerReleaseForThisPlatformOnly) {
    const std::string platform = platformKey();
    // Builds a manifest in which the version and the platform key vary. The unknown "extra" field
    // is there to show that additional fields are tolerated.
    auto manifestFor = [&](const std::string& version, const std::string& key) {
        return parseManifest(R"({"version":")" + version + R"(","notes":"Faster export","pub_date":"2026-01-20T10:00:00Z",
            "platforms":{")" + key + R"(":{"url":"https://orbisk.app/dl/orbisk-studio","signature":"c2ln"}},"extra":1})");
    };
    auto offer = offerFor(manifestFor("1.4.0", platform), platform, "1.3.4");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, "1.4.0");
    EXPECT_EQ(offer->notes, "Faster export");
    EXPECT_EQ(offer->pubDate, "2026-01-20T10:00:00Z");
    EXPECT_EQ(offer->url, "https://orbisk.app/dl/orbisk-studio");
    EXPECT_EQ(offer->signature, "c2ln");
    // An equal version, an older version and a newer one for another platform are valid manifests,
    // so they give an empty offer and not an exception.
    EXPECT_FALSE(offerFor(manifestFor("1.3.4", platform), platform, "1.3.4"));
    EXPECT_FALSE(offerFor(manifestFor("1.2.0", platform), platform, "1.3.4"));
    EXPECT_FALSE(offerFor(manifestFor("1.4.0", "windows-x86_64"), platform, "1.3.4"));
    EXPECT_TRUE(platform.rfind("linux-", 0) == 0) << platform;

    // Apart from the two rows that are no JSON object at all, each row spoils one thing: a missing
    // or unusable version, missing platforms, an entry without url or signature or that is no
    // object, or notes that are not text. Parsing itself must throw, before offerFor is asked.
    const char* malformed[] = {
        "not json",
        "[]",
        R"({"notes":"x","platforms":{}})",
        R"({"version":"next","platforms":{}})",
        R"({"version":"1.4.0"})",
        R"({"version":"1.4.0","platforms":{"linux-x86_64":{"signature":"c2ln"}}})",
        R"({"version":"1.4.0","platforms":{"linux-x86_64":{"url":"https://a/b"}}})",
        R"({"version":"1.4.0","platforms":{"linux-x86_64":"https://a/b"}})",
        R"({"version":"1.4.0","notes":5,"platforms":{}})",
    };
    for (const char* text : malformed) EXPECT_THROW(parseManifest(text), UpdateError) << text;
}

class MinisignTest : public TempHome {};

TEST_F(MinisignTest, AcceptsGenuineSignaturesAndRejectsEveryAlteration) {
    KeyPair keys = makeKeyPair(home, "release");
    KeyPair other = makeKeyPair(home, "other");
    const fs::path file = home / "orbisk-studio";
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    writeFile(file, std::string("\x7f" "ELF new build ", 14) + std::string(200000, 'x'));
    const std::string contents = slurp(file);
    const std::string prehashed = signFile(keys, file);
    const std::string legacy = signFile(keys, file, true);

    ASSERT_EQ(keys.configured().size(), 152u);
    const MinisignPublicKey key = parsePublicKey(keys.configured());
    const MinisignPublicKey sameFromLine = parsePublicKey(keys.keyLine());
    EXPECT_EQ(key.key, sameFromLine.key);
    EXPECT_EQ(key.keyId, sameFromLine.keyId);

    // The prehashed flag is read from the signature itself, and verifyMinisign must handle both
    // kinds with the same key.
    EXPECT_TRUE(parseSignature(prehashed).prehashed);
    EXPECT_FALSE(parseSignature(legacy).prehashed);
    EXPECT_TRUE(verifyMinisign(key, parseSignature(prehashed), contents));
    EXPECT_TRUE(verifyMinisign(key, parseSignature(base64(prehashed)), contents));  // the manifest's form
    EXPECT_TRUE(verifyMinisign(key, parseSignature(legacy), contents));

    std::string tampered = contents;
    // Flips one bit inside the padding, so the length stays the same and just the content check
    // can notice.
    tampered[100] ^= 1;
    EXPECT_FALSE(verifyMinisign(key, parseSignature(prehashed), tampered));
    EXPECT_FALSE(verifyMinisign(key, parseSignature(legacy), tampered));
    EXPECT_FALSE(verifyMinisign(key, parseSignature(prehashed), contents + "!"));
    EXPECT_FALSE(verifyMinisign(parsePublicKey(other.configured()), parseSignature(prehashed), contents));

    // The same key bytes under another key id do not match the signature.
    MinisignPublicKey otherId = key;
    // Changes the id while the key bytes stay valid, so the rejection has to come from comparing
    // ids and not from the signature arithmetic.
    otherId.keyId[0] ^= 1;
    EXPECT_FALSE(verifyMinisign(otherId, parseSignature(prehashed), contents));

    // An edited trusted comment breaks the global signature.
    std::string edited = prehashed;
    // The search starts with the newline because "untrusted comment: " on the first line contains
    // the same words. The pattern is 18 characters long, so at points to the first character of
    // the comment's text.
    const auto at = edited.find("\ntrusted comment: ") + 18;
    edited.insert(at, "version:9.9.9 ");
    EXPECT_FALSE(verifyMinisign(key, parseSignature(edited), contents));

    // A prehashed signature relabelled as legacy (or back) is not accepted.
    std::string relabelled = prehashed;
    // The signature data is on the second line, and its first three base64 characters carry 18
    // bits, enough to cover the two algorithm bytes.
    const auto line = relabelled.find('\n') + 1;
    relabelled.replace(line, 3, "RWQ");  // "ED" -> "Ed" in base64 of the first bytes
    // Makes sure the replacement changed something; otherwise the next check would be testing the
    // genuine signature.
    EXPECT_NE(relabelled, prehashed);
    EXPECT_FALSE(verifyMinisign(key, parseSignature(relabelled), contents));

    // Malformed keys must throw, unlike a well-formed key that does not match, which makes
    // verifyMinisign return false. "RWQ=" is proper base64 but far too short for a key.
    const char* badKeys[] = {"", "not base64!", "RWQ=", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKUldRPQo="};
    for (const char* text : badKeys) EXPECT_THROW(parsePublicKey(text), UpdateError) << text;
    // The same split holds for signatures: bad form throws in the parser. The last entry has the
    // four expected lines, but its encoded parts are too short.
    const std::string badSignatures[] = {"", "@@@", prehashed.substr(0, prehashed.find("trusted comment")),
                                         "untrusted comment: x\nRWQ=\ntrusted comment: y\nAAAA\n"};
    for (const auto& text : badSignatures) EXPECT_THROW(parseSignature(text), UpdateError) << text;
}

// Sets up an installed 1.3.4 program, a release server and a matching configuration, so a test
// calls publish() and then runs check, download and install against them. Tests that need a
// different policy change a copy of config.
class UpdateFlowTest : public TempHome {
protected:
    void SetUp() override {
        // Has to come first, because the key files, the install folder and the download folder are
        // all placed under home.
        TempHome::SetUp();
        keys = makeKeyPair(home, "release");
        installDir = home / "opt" / "orbisk";
        target = installDir / "orbisk-studio";
        writeFile(target, "#!/bin/sh\necho 1.3.4\n");
        // An executable mode is set here so that a test can check that the installed file has it
        // too.
        fs::permissions(target, fs::perms(0755));
        config.endpoint = server.url("/updates/latest.json");
        config.publicKey = keys.configured();
        config.transfer.allowLoopbackHttp = true;
        config.currentVersion = "1.3.4";
        config.platform = platformKey();
        // Not created here, so the first download starts without the folder.
        config.downloadDir = home / ".cache" / "app.orbisk.studio" / "updates";
        config.target = target;
    }

    // Publishes release bytes under /dl/<name>, signed by signer, and a manifest pointing at them.
    void publish(const std::string& version, const std::string& bytes, const KeyPair& signer) {
        // The signature is made over a staged file with the same bytes that the server hands out,
        // so it fits the download exactly. The signer is a parameter so that a test can publish
        // with a key the configuration does not hold.
        const fs::path staged = home / ("staged-" + version);
        writeFile(staged, bytes);
        server.put("/dl/orbisk-studio-" + version, bytes);
        // The .minisig text has several lines, so it is base64-encoded to fit in a JSON string.
        // The manifest goes up after the file it points to and replaces the one published before.
        server.put("/updates/latest.json", R"({"version":")" + version + R"(","notes":"New tools","pub_date":"2026-02-01T00:00:00Z","platforms":{")" +
                                               config.platform + R"(":{"url":")" + server.url("/dl/orbisk-studio-" + version) +
                                               R"(","signature":")" + base64(signFile(signer, staged)) + R"("}}})");
    }

    ReleaseServer server;
    KeyPair keys;
    fs::path installDir, target;
    UpdaterConfig config;
};

TEST_F(UpdateFlowTest, InstallsAVerifiedReleaseInPlaceOfTheExecutable) {
    // 300021 bytes in total, large enough that the body is likely to arrive in several pieces and
    // exercise the progress callback.
    const std::string release = "#!/bin/sh\necho 1.4.0\n" + std::string(300000, '#');
    publish("1.4.0", release, keys);

    auto offer = checkForUpdate(config);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, "1.4.0");
    EXPECT_EQ(offer->notes, "New tools");

    std::uint64_t lastReceived = 0, lastTotal = 0;
    // Progress may repeat a value but not go back. The last call must report the full size for
    // both numbers; the total can be known from the Content-Length the server sends.
    const fs::path downloaded = downloadUpdate(config, *offer, [&](std::uint64_t received, std::uint64_t total) {
        EXPECT_GE(received, lastReceived);
        lastReceived = received;
        lastTotal = total;
    });
    EXPECT_EQ(downloaded.parent_path(), config.downloadDir);
    EXPECT_EQ(slurp(downloaded), release);
    EXPECT_EQ(lastReceived, release.size());
    EXPECT_EQ(lastTotal, release.size());
    EXPECT_EQ(slurp(target), "#!/bin/sh\necho 1.3.4\n");  // downloading installs nothing

    installUpdate(config, *offer, downloaded);
    EXPECT_EQ(slurp(target), release);
    // The mask leaves out bits beyond the permissions, so the comparison is with 0755 alone.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(folderEntries(installDir), std::vector<std::string>{"orbisk-studio"});  // no temporary left
    // A successful install also uses up the downloaded file.
    EXPECT_FALSE(fs::exists(downloaded));

    // Once the same version is current, the manifest offers nothing.
    config.currentVersion = "1.4.0";
    EXPECT_FALSE(checkForUpdate(config));
}

TEST_F(UpdateFlowTest, NothingUnverifiedIsEverInstalled) {
    const std::string before = slurp(target);
    KeyPair stranger = makeKeyPair(home, "stranger");
    publish("1.4.0", "#!/bin/sh\necho evil\n", stranger);
    auto offer = checkForUpdate(config);  // the form is fine; only the download can tell
    ASSERT_TRUE(offer);
    EXPECT_THROW(downloadUpdate(config, *offer), UpdateError);
    // is_empty throws for a missing path, so this also requires the download folder itself to
    // remain.
    EXPECT_TRUE(fs::is_empty(config.downloadDir));  // the failed download was discarded

    // A file swapped in the cache after its download is caught again at install time.
    publish("1.4.0", "#!/bin/sh\necho good\n", keys);
    // A new offer is needed because the signature travels in it; the old one still carries the
    // stranger's.
    offer = checkForUpdate(config);
    const fs::path downloaded = downloadUpdate(config, *offer);
    writeFile(downloaded, "#!/bin/sh\necho swapped\n");
    EXPECT_THROW(installUpdate(config, *offer, downloaded), UpdateError);
    // Both the program and its folder must be as they were, so a refused install may not leave a
    // partial or temporary file next to the target.
    EXPECT_EQ(slurp(target), before);
    EXPECT_EQ(folderEntries(installDir), std::vector<std::string>{"orbisk-studio"});

    // The running program's folder is read-only: the old executable stays.
    writeFile(downloaded, "#!/bin/sh\necho good\n");
    // The cached file was just given its signed contents again, so the folder's missing write
    // permission is the one reason left for the install to fail.
    fs::permissions(installDir, fs::perms(0555));
    if (access(installDir.c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_THROW(installUpdate(config, *offer, downloaded), UpdateError);
        EXPECT_EQ(slurp(target), before);
    }
    // Write permission is restored for the cleanup: TearDown repairs the rights of the top folder
    // alone and could not delete the program from a read-only one.
    fs::permissions(installDir, fs::perms(0755));
}

TEST_F(UpdateFlowTest, RefusesUnsafeOrBrokenSources) {
    publish("1.4.0", "#!/bin/sh\necho 1.4.0\n", keys);
    // Shows that the setup works before it is varied, and accounts for the single request expected
    // below.
    ASSERT_TRUE(checkForUpdate(config));

    // Outside the test policy only https is fetched.
    UpdaterConfig strict = config;
    strict.transfer.allowLoopbackHttp = false;
    EXPECT_THROW(checkForUpdate(strict), UpdateError);
    // Still 1 after the strict check, so the address was refused before any connection was made.
    EXPECT_EQ(server.hits("/updates/latest.json"), 1);
    // Even with loopback allowed, plain http is limited to the literal 127.0.0.1. The list tries
    // the name localhost, a domain that merely begins with those digits, other schemes and the
    // IPv6 loopback address; a prefix comparison would let the second one through.
    for (const char* address : {"http://localhost:1/x", "http://127.0.0.1.example.com/x", "ftp://127.0.0.1/x",
                                "file:///etc/passwd", "http://[::1]/x"}) {
        EXPECT_THROW(checkAddress(address, config.transfer), UpdateError) << address;
    }
    EXPECT_NO_THROW(checkAddress("https://orbisk.app/updates/latest.json", strict.transfer));

    UpdaterConfig noKey = config;
    noKey.publicKey.clear();
    EXPECT_THROW(checkForUpdate(noKey), UpdateError);

    UpdaterConfig missing = config;
    // Nothing was put at this path, so the server answers 404. That has to surface as an error and
    // not as "no update".
    missing.endpoint = server.url("/nothing.json");
    EXPECT_THROW(checkForUpdate(missing), UpdateError);

    // A manifest whose file lives on a plain http site is no offer, even with the test policy.
    server.put("/updates/latest.json", R"({"version":"1.4.0","platforms":{")" + config.platform +
                                           R"(":{"url":"http://orbisk.app/dl/x","signature":"c2ln"}}})");
    // The exception comes from the check, so the file's address is judged before a download is
    // attempted.
    EXPECT_THROW(checkForUpdate(config), UpdateError);

    // Downloads are bounded and leave nothing behind when cut off.
    publish("1.5.0", std::string(4096, 'z'), keys);
    auto offer = checkForUpdate(config);
    ASSERT_TRUE(offer);
    UpdaterConfig small = config;
    // The body is 4096 bytes, so a limit of 1000 must stop the transfer although the signature is
    // genuine.
    small.maxDownloadBytes = 1000;
    EXPECT_THROW(downloadUpdate(small, *offer), UpdateError);
    // Both outcomes are accepted, because the refusal may come before the folder is created or
    // after a partial file was written and removed.
    EXPECT_TRUE(!fs::exists(config.downloadDir) || fs::is_empty(config.downloadDir));
    EXPECT_EQ(slurp(target), "#!/bin/sh\necho 1.3.4\n");
}

// The environment may redirect the updater only in a window started for automation.
TEST_F(UpdateFlowTest, EnvironmentOverridesNeedTheTestHooks) {
    // Both variables are set before either configuration is built, so the two calls differ just in
    // their first argument.
    setenv("ORBISK_UPDATE_ENDPOINT", "http://127.0.0.1:9/updates/latest.json", 1);
    setenv("ORBISK_UPDATE_PUBLIC_KEY", "planted", 1);
    const UpdaterConfig production = configFromDeployment(false, target);
    EXPECT_EQ(production.endpoint, "https://" + std::string(orbisk::deployment::kUpdateHost) + "/updates/latest.json");
    EXPECT_EQ(production.publicKey, orbisk::deployment::kUpdatePublicKey);
    EXPECT_FALSE(production.transfer.allowLoopbackHttp);
    // Compares with a literal, so it has to be updated together with the version that
    // configFromDeployment reports.
    EXPECT_EQ(production.currentVersion, "1.3.4");
    EXPECT_EQ(production.downloadDir, home / ".cache" / "app.orbisk.studio" / "updates");
    EXPECT_EQ(production.target, target);

    const UpdaterConfig automated = configFromDeployment(true, target);
    // Two conditions must hold for the overrides to apply: the window was started for automation
    // and the deployment settings enable the hooks. Without the hooks, the automated configuration
    // must keep the production endpoint and refuse loopback http.
    if (orbisk::deployment::kUpdaterTestHooks) {
        EXPECT_EQ(automated.endpoint, "http://127.0.0.1:9/updates/latest.json");
        EXPECT_EQ(automated.publicKey, "planted");
        EXPECT_TRUE(automated.transfer.allowLoopbackHttp);
    } else {
        EXPECT_EQ(automated.endpoint, production.endpoint);
        EXPECT_FALSE(automated.transfer.allowLoopbackHttp);
    }
    // The environment belongs to the whole process and TempHome does not reset these two, so later
    // tests would otherwise inherit them. The checks above are EXPECTs, which do not return early,
    // so a failed one still reaches this cleanup.
    unsetenv("ORBISK_UPDATE_ENDPOINT");
    unsetenv("ORBISK_UPDATE_PUBLIC_KEY");
}
