/*
 * Checks how project assets are named, imported, read back and served. The import and read tests
 * send JSON requests through the command table, so they see the same outcomes and error texts as
 * any caller of those commands. The scope tests build real files, links and pipes to see which
 * paths an AssetScope lets through. The relay tests join both ends: a MediaRelay is started over
 * such a scope and questioned with raw HTTP over a loopback socket. The fixtures build on
 * TempHome, whose folders hold the files used.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/command_registry.hpp"
#include "assets/asset_address.hpp"
#include "assets/asset_scope.hpp"
#include "assets/media_relay.hpp"
#include "assets/project_assets.hpp"
#include "core/relative_path.hpp"
#include "core/command_table.hpp"
#include "core/studio_error.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::TempHome;

namespace {

// Both the validator's exception and the read command's error must carry this exact text, followed
// by the refused path.
constexpr const char* kUnsafe = "Invalid imported asset contents: Unsafe relative path in export package: ";

// SetUp only works out the paths; it creates neither the project folder nor project.json. The
// first import in a test therefore has to make the missing folders itself.
class ProjectAssets : public TempHome {
protected:
    CommandTable table = buildCommandTable();
    fs::path project;  // the project file
    fs::path folder;   // its folder

    void SetUp() override {
        TempHome::SetUp();
        folder = documents / "Orbisk Studio" / "Projects" / "tour";
        project = folder / "project.json";
    }

    // An empty "at" selects the fixture's project, so an empty project path cannot be sent this
    // way. A blank one such as "   " is not empty and does reach the command.
    CommandOutcome import(const std::string& fileName, const std::string& base64, const fs::path& at = {}) {
        return table.dispatch("save_imported_asset", {{"request",
                                                       {{"projectPath", (at.empty() ? project : at).string()},
                                                        {"fileName", fileName},
                                                        {"base64Contents", base64}}}});
    }
    CommandOutcome read(const std::string& relativePath) {
        return table.dispatch("read_project_asset",
                              {{"request", {{"projectPath", project.string()}, {"relativePath", relativePath}}}});
    }
};

}  // namespace

// Each refused character becomes one '_', underscores at the start are dropped ("__.png" gives
// ".png"), and a name with nothing left becomes "asset.bin". Dots survive, so ".." comes through
// unchanged and the import has to cope with it.
TEST(StoredAssetName, KeepsOnlySafeCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Lobby view (1).JPG", "Lobby_view__1_.JPG"},
        {"__.png", ".png"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "asset.bin"},          // only non-ASCII letters
        {"", "asset.bin"},
        {"../../x.json", ".._.._x.json"},
        {"caf\xC3\xA9 \xF0\x9F\x8C\x8D.webp", "caf___.webp"},  // one '_' per character, however many bytes
        {"a/b\\c:d.MP4", "a_b_c_d.MP4"},
        {"keep-this_name.v2.glb", "keep-this_name.v2.glb"},
        {"..", ".."},
    };
    for (const auto& [given, stored] : cases) EXPECT_EQ(storedAssetName(given), stored) << given;
}

// Surrounding white space is trimmed, including the non-ASCII U+3000 and U+00A0. Dots are refused
// only when "." or ".." is a whole component, so "a..b" passes.
TEST(ExportRelativePath, AcceptsPlainNamesOnly) {
    const std::pair<const char*, const char*> accepted[] = {
        {"assets/a.png", "assets/a.png"}, {" assets/a.png \t", "assets/a.png"}, {"a", "a"},
        {"a..b/.hidden", "a..b/.hidden"}, {"\xE3\x80\x80" "x/y\xC2\xA0", "x/y"},
    };
    for (const auto& [given, result] : accepted) EXPECT_EQ(validateExportRelativePath(given), result) << given;

    // " /x" shows that the leading slash is judged after trimming; otherwise the space would hide
    // an absolute path.
    for (const char* bad : {"", "   ", "../a.png", "/etc/x", "\\x", "C:/x", "a:b", "assets//a.png", "assets\\a.png",
                            "assets/", "a/./b", "a/..", ".", " /x"}) {
        try {
            validateExportRelativePath(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const StudioError& e) {
            EXPECT_EQ(e.kind(), StudioError::Kind::InvalidAsset);
            EXPECT_EQ(e.text(), kUnsafe + std::string(bad));  // the argument as given, untrimmed
        }
    }
}

TEST_F(ProjectAssets, ImportsIntoTheAssetsFolder) {
    auto first = import("Lobby view (1).JPG", "AAEC/w==");
    ASSERT_TRUE(first.ok) << first.error;
    const fs::path stored = folder / "assets" / "Lobby_view__1_.JPG";
    // Comparing the dumped text checks the serialized form as well as the values.
    EXPECT_EQ(first.value.dump(), Json({{"absolutePath", stored.string()},
                                        {"relativePath", "assets/Lobby_view__1_.JPG"},
                                        {"sizeBytes", 4}})
                                      .dump());
    // The length is given because the contents begin with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(readFile(stored), std::string("\x00\x01\x02\xFF", 4));

    // The same name again replaces the file; each call reports its own size.
    auto second = import("Lobby view (1).JPG", "QUJDREVG");
    // Eight base64 characters without padding hold 8 / 4 * 3 = 6 bytes.
    EXPECT_EQ(second.value["sizeBytes"], 6);
    EXPECT_EQ(readFile(stored), "ABCDEF");

    auto empty = import("empty.txt", "");
    EXPECT_EQ(empty.value["sizeBytes"], 0);
    EXPECT_TRUE(fs::exists(folder / "assets" / "empty.txt"));

    // A climbing name stays inside assets/.
    auto climbing = import("../../x.json", "e30=");
    // With both slashes turned into '_', the name is a single component and can no longer climb.
    EXPECT_EQ(climbing.value["relativePath"], "assets/.._.._x.json");
    EXPECT_EQ(readFile(folder / "assets" / ".._.._x.json"), "{}");
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "x.json"));
}

TEST_F(ProjectAssets, RefusesBadProjectPathsAndUnwritableTargets) {
    EXPECT_EQ(import("a.png", "", "   ").error, "Project path is empty");
    EXPECT_EQ(import("a.png", "", folder / "project.txt").error,
              "Project file must use a .json extension during the MVP");

    // "..": the target is the project folder itself.
    auto dots = import("..", "QQ==");
    EXPECT_EQ(dots.error, "Filesystem error: Is a directory (os error 21)");
    // An iterator equal to the default-constructed one has no entries, so the failed import left
    // no partial file behind. The constructor throws on a missing folder, so assets/ is expected
    // to exist even after this refusal.
    EXPECT_EQ(fs::directory_iterator(folder / "assets"), fs::directory_iterator());

    const fs::path blocked = documents / "blocked";
    writeFile(blocked / "assets", "a file where the folder belongs");
    EXPECT_EQ(import("a.png", "QQ==", blocked / "project.json").error, "Filesystem error: Not a directory (os error 20)");
}

// An import writes only inside the project's assets/: a link at the stored name is replaced, never
// written through, and an assets/ that is a link is refused.
TEST_F(ProjectAssets, ImportNeverWritesThroughLinks) {
    writeFile(documents / "elsewhere" / "pano.jpg", "someone else's picture");
    fs::create_directories(folder / "assets");
    fs::create_symlink(documents / "elsewhere" / "pano.jpg", folder / "assets" / "pano.jpg");
    // This link dangles: its target does not exist. Opening it for writing with creation would
    // make the file in elsewhere/, which the check on new.jpg below would catch.
    fs::create_symlink(documents / "elsewhere" / "new.jpg", folder / "assets" / "new.jpg");
    ASSERT_TRUE(import("pano.jpg", "QUJD").ok);
    ASSERT_TRUE(import("new.jpg", "QUJD").ok);
    EXPECT_EQ(readFile(documents / "elsewhere" / "pano.jpg"), "someone else's picture");
    EXPECT_FALSE(fs::exists(documents / "elsewhere" / "new.jpg"));
    // is_symlink looks at the entry itself. Reading "ABC" back would not be enough, since a read
    // follows a link and would also succeed after a write through it.
    EXPECT_FALSE(fs::is_symlink(folder / "assets" / "pano.jpg"));
    EXPECT_EQ(readFile(folder / "assets" / "pano.jpg"), "ABC");

    const fs::path linked = documents / "linked";
    fs::create_directories(linked);
    // Here the folder is the link, so replacing the entry at the stored name would still land in
    // elsewhere/. The import has to notice the link one level higher.
    fs::create_directory_symlink(documents / "elsewhere", linked / "assets");
    EXPECT_EQ(import("x.jpg", "QUJD", linked / "project.json").error,
              "Filesystem error: Refusing to write into " + (linked / "assets").string() + ": it is a link");
    EXPECT_FALSE(fs::exists(documents / "elsewhere" / "x.jpg"));
}

// Only canonical standard base64 is accepted, and nothing is written when it is refused.
TEST_F(ProjectAssets, Base64IsStrict) {
    const std::pair<const char*, std::string> valid[] = {
        {"", ""}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"}, {"+/+/", "\xFB\xFF\xBF"}, {"AAAA", std::string(3, '\0')},
    };
    // The cases share one file name, so each import must also fully replace the bytes of the one
    // before.
    for (const auto& [text, bytes] : valid) {
        auto outcome = import("v.bin", text);
        ASSERT_TRUE(outcome.ok) << text << ": " << outcome.error;
        EXPECT_EQ(readFile(folder / "assets" / "v.bin"), bytes) << text;
    }
    // Some of these would decode in a lenient reader. "QR==" yields "A" just like "QQ==", but its
    // four unused bits are 0001 instead of zero; "-_8=" uses the URL-safe alphabet; others hold
    // line breaks, spaces or padding in the wrong place.
    for (const char* invalid : {"QQ", "QQ=", "QQ===", "Q===", "QR==", "QUN=", "QUJD\n", "QUJD\r\nQUJD", " QUJD",
                                "QU JD", "QUJD=", "QUJD====", "QQ==QQ==", "-_8=", "QUJ\xC3\xA9", "=QUJ", "QUJD\x01"}) {
        auto outcome = import("x.bin", invalid);
        EXPECT_FALSE(outcome.ok) << invalid;
        EXPECT_TRUE(outcome.error.starts_with("Invalid imported asset contents: ")) << invalid << ": " << outcome.error;
        // No import to x.bin succeeds in this test, so the file could only come from a refused
        // one.
        EXPECT_FALSE(fs::exists(folder / "assets" / "x.bin")) << invalid;
    }
}

TEST_F(ProjectAssets, ReadsStoredFilesBackAsBase64) {
    // Every byte value, at every padding length.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (std::size_t length : {0u, 1u, 2u, 3u, 256u}) {
        writeFile(folder / "assets" / "all.bin", bytes.substr(0, length));
        auto outcome = read("assets/all.bin");
        ASSERT_TRUE(outcome.ok) << outcome.error;
        const std::string text = outcome.value["base64Contents"];
        // Every started group of three bytes takes four characters: length 1 gives 3 / 3 * 4 = 4,
        // length 256 gives 258 / 3 * 4 = 344, and length 0 gives 0 because 2 / 3 rounds down.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        // Feeding the text back through the strict import also proves that the read command writes
        // canonical base64.
        ASSERT_TRUE(import("again.bin", text).ok);
        EXPECT_EQ(readFile(folder / "assets" / "again.bin"), bytes.substr(0, length));
    }
    writeFile(folder / "assets" / "a.png", "ABC");
    EXPECT_EQ(read(" assets/a.png ").value, Json({{"base64Contents", "QUJD"}}));
    // Reading applies the same path rules as validateExportRelativePath, down to the message that
    // quotes the path as it was given.
    EXPECT_EQ(read("../a.png").error, kUnsafe + std::string("../a.png"));
    EXPECT_EQ(read("assets\\a.png").error, kUnsafe + std::string("assets\\a.png"));
    EXPECT_EQ(read("assets/missing.png").error, "Filesystem error: No such file or directory (os error 2)");
}

TEST_F(ProjectAssets, ImportOpensTheProjectFolderToTheWebView) {
    auto outcome = import("pano.jpg", "QUJD");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Nothing here calls allow(); the import alone must have added the project's folder to the
    // scope that assetScope() returns. The file in other/ shows that the rest of the documents
    // folder stays closed.
    EXPECT_TRUE(assetScope().resolve(outcome.value["absolutePath"].get<std::string>()));
    writeFile(documents / "other" / "b.jpg", "x");
    EXPECT_FALSE(assetScope().resolve(documents / "other" / "b.jpg"));
}

// Each test gets a fresh scope, separate from the one assetScope() returns, so folders opened by
// imports have no effect here.
class AssetScopeTest : public TempHome {
protected:
    AssetScope scope;
};

TEST_F(AssetScopeTest, ServesOnlyFilesBelowAllowedFolders) {
    const fs::path allowed = home / "tour";
    scope.allow(allowed);  // before the folder exists, as saving into a new folder does
    writeFile(allowed / "assets" / "a.png", "a");
    writeFile(home / "tour-2" / "b.png", "b");  // shares the name as a prefix only
    writeFile(home / "secret.txt", "s");

    // The answer is the canonical path, free of links and "..", whatever spelling was asked for.
    EXPECT_EQ(scope.resolve(allowed / "assets" / "a.png"), fs::canonical(allowed / "assets" / "a.png"));
    EXPECT_EQ(scope.resolve(allowed / "assets" / ".." / "assets" / "a.png"), fs::canonical(allowed / "assets" / "a.png"));
    // "tour-2" starts with the text "tour", so a plain string prefix test would let it in; whole
    // components have to match.
    EXPECT_FALSE(scope.resolve(home / "tour-2" / "b.png"));
    EXPECT_FALSE(scope.resolve(allowed / ".." / "secret.txt"));
    EXPECT_FALSE(scope.resolve(allowed / "assets" / "missing.png"));
    EXPECT_FALSE(AssetScope().resolve(allowed / "assets" / "a.png"));  // a new scope allows nothing
}

TEST_F(AssetScopeTest, LinksAreJudgedByWhereTheyLead) {
    const fs::path allowed = home / "tour";
    writeFile(allowed / "assets" / "a.png", "a");
    writeFile(home / "secret.txt", "s");
    fs::create_directories(home / "outside");
    writeFile(home / "outside" / "o.png", "o");
    fs::create_symlink(home / "secret.txt", allowed / "assets" / "leak.png");
    fs::create_symlink(home / "outside", allowed / "assets" / "linked-folder");
    // A relative link target is taken from the link's own folder, so this one leads to
    // assets/a.png and stays inside the allowed folder.
    fs::create_symlink("a.png", allowed / "assets" / "alias.png");
    fs::create_symlink(allowed, home / "tour-link");
    scope.allow(home / "tour-link");

    EXPECT_FALSE(scope.resolve(allowed / "assets" / "leak.png"));
    EXPECT_FALSE(scope.resolve(allowed / "assets" / "linked-folder" / "o.png"));
    EXPECT_TRUE(scope.resolve(allowed / "assets" / "alias.png"));
    // An allowed folder that is itself a link allows what it leads to, by either name.
    EXPECT_TRUE(scope.resolve(home / "tour-link" / "assets" / "a.png"));
    EXPECT_TRUE(scope.resolve(allowed / "assets" / "a.png"));
}

TEST_F(AssetScopeTest, OpensOnlyRegularFiles) {
    const fs::path allowed = home / "tour";
    writeFile(allowed / "a.png", "12345");
    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so
    // an opener that waits would hang the test.
    ASSERT_EQ(::mkfifo((allowed / "pipe.png").c_str(), 0600), 0);
    writeFile(home / "secret.txt", "s");
    scope.allow(allowed);

    ScopedFile file;
    ASSERT_EQ(openScopedFile(scope, allowed / "a.png", file), ScopedOpen::Opened);
    EXPECT_EQ(file.size, 5u);
    char buffer[8] = {};
    // The buffer is larger than the file, so a result of 5 also confirms the reported size. The
    // descriptor belongs to the caller, who has to close it.
    EXPECT_EQ(::read(file.fd, buffer, sizeof buffer), 5);
    ::close(file.fd);

    ScopedFile refused;
    EXPECT_EQ(openScopedFile(scope, allowed / "pipe.png", refused), ScopedOpen::Refused);  // and does not hang
    EXPECT_EQ(openScopedFile(scope, allowed, refused), ScopedOpen::Refused);
    EXPECT_EQ(openScopedFile(scope, home / "secret.txt", refused), ScopedOpen::Refused);
    // A missing file inside the scope is told apart from a refused one. The relay tests expect the
    // same split, as 404 against 403.
    EXPECT_EQ(openScopedFile(scope, allowed / "nothing.png", refused), ScopedOpen::NotFound);
    // A failed open leaves the descriptor at -1, so there is nothing to close.
    EXPECT_EQ(refused.fd, -1);
}

// The query and fragment are cut off before escapes are decoded: "%231.jpg?x=1#frag" ends as
// "#1.jpg", whereas decoding first would cut the name at its own '#'. Broken escapes, an encoded
// zero byte and a foreign host or scheme give no path at all.
TEST(AssetAddress, DecodesThePathOfAnAddress) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"orbisk-asset://localhost/home/me/My%20Tour/assets/a.png", "/home/me/My Tour/assets/a.png"},
        {"orbisk-asset://localhost/tmp/caf%C3%A9%231.jpg?x=1#frag", "/tmp/caf\xC3\xA9#1.jpg"},
        {"orbisk-asset://localhost/tmp/%2e%2e/etc/passwd", "/tmp/../etc/passwd"},  // resolved later, like any path
        {"orbisk-asset://elsewhere/tmp/a.png", std::nullopt},
        {"orbisk://app/index.html", std::nullopt},
        {"orbisk-asset://localhost/tmp/a%zz.png", std::nullopt},
        {"orbisk-asset://localhost/tmp/a%2", std::nullopt},
        {"orbisk-asset://localhost/tmp/a%00.png", std::nullopt},
    };
    for (const auto& [address, path] : cases) EXPECT_EQ(assetPathFromAddress(address), path) << address;
}

namespace {

// A status of 0 means that no complete response head arrived.
struct HttpReply {
    int status = 0;
    std::string head;
    std::string body;
    // Requires a line break on both sides, so only a whole header line matches: "Content-Length:
    // 30" is not found in "Content-Length: 300000". Letter case counts, and the status line,
    // having no break before it, cannot match.
    bool has(const std::string& line) const { return head.find("\r\n" + line + "\r\n") != std::string::npos; }
};

// One request over a real socket; the relay closes the connection after answering.
HttpReply exchange(std::uint16_t port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    std::string text;
    char buffer[65536];
    // Reads until the peer closes or an error occurs. Content-Length is not consulted, so a
    // connection left open would block here.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    HttpReply reply;
    const std::size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos || text.size() < 12) return reply;
    // In "HTTP/1.1 200 OK" the status takes the three characters from index 9, hence the minimum
    // of 12 checked above.
    reply.status = std::stoi(text.substr(9, 3));
    // The head keeps the line break that ends its last header, which has() needs in order to find
    // that header.
    reply.head = text.substr(0, end + 2);
    reply.body = text.substr(end + 4);
    return reply;
}

class MediaRelayTest : public TempHome {
protected:
    AssetScope scope;
    std::unique_ptr<MediaRelay> relay;
    fs::path allowed;

    void SetUp() override {
        TempHome::SetUp();
        allowed = home / "tour";
        scope.allow(allowed);
        // The relay gets this fixture's scope and the one page origin that the tests expect to be
        // granted cross-origin access.
        relay = std::make_unique<MediaRelay>(scope, "orbisk://app");
        relay->start();
    }
    void TearDown() override {
        // The relay goes first, while the scope it was given and the temporary folders still
        // exist.
        relay.reset();
        TempHome::TearDown();
    }

    // The request target for a local path, as the page's media elements address it.
    std::string target(const fs::path& path) const {
        const std::string base = relay->baseAddress();
        std::string encoded;
        // The bytes must be unsigned: isalnum is undefined for negative values other than EOF, and
        // "%02X" would print a sign-extended byte with too many digits. As it stands, 0xC3 becomes
        // "%C3", which with its terminator fills the four characters of escape.
        for (unsigned char c : path.string()) {
            if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') encoded += static_cast<char>(c);
            else {
                char escape[4];
                std::snprintf(escape, sizeof escape, "%%%02X", c);
                encoded += escape;
            }
        }
        return base.substr(base.find('/', 7)) + encoded;
    }
    // Each header in extra must end with its own line break; the final one added here closes the
    // head.
    HttpReply get(const std::string& requestTarget, const std::string& extra = "", const std::string& method = "GET") {
        return exchange(relay->port(), method + " " + requestTarget + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                           std::to_string(relay->port()) + "\r\n" + extra + "\r\n");
    }
};

}  // namespace

TEST_F(MediaRelayTest, StreamsScopeFilesWithRanges) {
    const fs::path video = allowed / "assets" / "clip one.webm";
    std::string bytes;
    // Neighbouring bytes differ and the pattern repeats only every 256 bytes, so a range that is
    // off by a little shows up. The file also exceeds the 65536-byte receive buffer, so the body
    // takes several reads.
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
    writeFile(video, bytes);
    const std::string total = std::to_string(bytes.size());

    HttpReply whole = get(target(video), "Origin: orbisk://app\r\n");
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(whole.body == bytes);
    EXPECT_TRUE(whole.has("Content-Type: video/webm"));
    EXPECT_TRUE(whole.has("Content-Length: " + total));
    EXPECT_TRUE(whole.has("Accept-Ranges: bytes"));
    EXPECT_TRUE(whole.has("Access-Control-Allow-Origin: orbisk://app"));

    // Both ends of a range are inclusive, so 1000-1009 is ten bytes.
    HttpReply part = get(target(video), "Range: bytes=1000-1009\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, bytes.substr(1000, 10));
    EXPECT_TRUE(part.has("Content-Range: bytes 1000-1009/" + total));
    EXPECT_FALSE(part.has("Access-Control-Allow-Origin: orbisk://app"));  // no origin, no permission

    // A range without a start counts from the end: the last five bytes, 299995 to 299999. The
    // foreign origin still gets the data, but no header that would let its page read it.
    HttpReply tail = get(target(video), "Range: bytes=-5\r\nOrigin: https://elsewhere.example\r\n");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, bytes.substr(bytes.size() - 5));
    EXPECT_EQ(tail.head.find("Access-Control-Allow-Origin"), std::string::npos);

    // HEAD announces the full length but sends no body.
    HttpReply head = get(target(video), "", "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.has("Content-Length: " + total));
    EXPECT_EQ(head.body, "");

    // The last byte has index 299999, so a range starting at 300000 lies just past the end and
    // cannot be satisfied.
    EXPECT_EQ(get(target(video), "Range: bytes=" + total + "-\r\n").status, 416);
}

// A file of several gigabytes is answered from where the player seeks to, without reading the rest.
TEST_F(MediaRelayTest, SeeksFarIntoLargeFiles) {
    const fs::path video = allowed / "big.mp4";
    fs::create_directories(allowed);
    int fd = ::open(video.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const std::uint64_t offset = 6ull * 1024 * 1024 * 1024;  // beyond any 32-bit size
    // Writing six bytes at this offset leaves a hole before them, which file systems with sparse
    // files do not store. The file is then offset + 6 bytes long, and its last index is offset +
    // 5.
    ASSERT_EQ(::pwrite(fd, "marker", 6, static_cast<off_t>(offset)), 6);
    ::close(fd);

    HttpReply part = get(target(video), "Range: bytes=" + std::to_string(offset) + "-\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "marker");
    EXPECT_TRUE(part.has("Content-Range: bytes " + std::to_string(offset) + "-" + std::to_string(offset + 5) + "/" +
                         std::to_string(offset + 6)));
}

TEST_F(MediaRelayTest, RefusesEverythingElse) {
    writeFile(allowed / "a.mp4", "video");
    writeFile(home / "secret.mp4", "secret");
    fs::create_symlink(home / "secret.mp4", allowed / "leak.mp4");
    const std::string port = std::to_string(relay->port());
    const std::string good = target(allowed / "a.mp4");
    // The first path segment of a target, with its leading slash, is the relay's secret; the
    // search starts at 1 to pass that slash.
    const std::string secretPrefix = good.substr(0, good.find('/', 1));

    // The unaltered request must succeed first, or the refusals below could come from a bad
    // target.
    EXPECT_EQ(get(good).status, 200);
    EXPECT_EQ(get(target(home / "secret.mp4")).status, 403);
    EXPECT_EQ(get(target(allowed / "leak.mp4")).status, 403);
    // Joining paths does not normalize them and target() leaves dots unescaped, so the ".." really
    // reaches the relay.
    EXPECT_EQ(get(target(allowed / ".." / "secret.mp4")).status, 403);
    EXPECT_EQ(get(target(allowed / "missing.mp4")).status, 404);
    EXPECT_EQ(get(good.substr(secretPrefix.size())).status, 404);             // without the secret
    // A wrong secret is answered exactly like a missing one, with 404 and not 403.
    EXPECT_EQ(get("/0123456789abcdef0123456789abcdef" + good.substr(secretPrefix.size())).status, 404);
    EXPECT_EQ(get(good, "", "POST").status, 405);
    // Another host name (a rebound address) or none at all.
    EXPECT_EQ(exchange(relay->port(), "GET " + good + " HTTP/1.1\r\nHost: tour.example:" + port + "\r\n\r\n").status, 403);
    EXPECT_EQ(exchange(relay->port(), "GET " + good + " HTTP/1.1\r\n\r\n").status, 403);
    // These last requests go through exchange() directly, because get() always adds a valid
    // request line and the matching Host header.
    EXPECT_EQ(exchange(relay->port(), "nonsense\r\n\r\n").status, 400);
}
