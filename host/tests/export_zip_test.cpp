// The package archive as real readers see it: unzip -t, zipinfo and Python's zipfile.
#include <sodium.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "app/command_registry.hpp"
#include "core/command_table.hpp"
#include "core/studio_error.hpp"
#include "export/zip_archive.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::TempHome;

namespace {

// A child's result. status is the raw value from pclose, so 0 means a clean exit and exit code 1
// shows as 256 on Linux; it stays -1 when the pipe could not be opened.
struct Captured {
    int status = -1;
    std::string output;
};

// Wraps text as one shell word. Inside single quotes the shell treats everything but the quote
// itself as plain text, so each quote closes the word, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'. This is what lets the multi-line Python scripts travel through a command
// line.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command to its end and returns stdout and stderr mixed, so that a failed
// expectation can print the tool's own complaint. With a pipeline or list, only the last command's
// stderr would be redirected.
Captured capture(const std::string& command) {
    Captured result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    // Bytes are appended by count, not as a C string, so NUL bytes in the output survive. Reading
    // to end of file before pclose also keeps a talkative child from blocking on a full pipe.
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

// Every entry as Python's zipfile reads it, contents by SHA-256 (read in chunks, so large entries are fine).
constexpr const char* kInspect = R"PY(
import sys, zipfile, json, hashlib
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        h = hashlib.sha256()
        with z.open(i) as f:
            while True:
                b = f.read(1 << 20)
                if not b:
                    break
                h.update(b)
        out.append({"name": i.filename, "date": list(i.date_time), "mode": oct(i.external_attr >> 16),
                    "system": i.create_system, "method": i.compress_type, "extra": i.extra.hex(),
                    "size": i.file_size, "offset": i.header_offset, "sha": h.hexdigest()})
print(json.dumps(out))
)PY";

// Runs kInspect over the archive and returns its array, one object per entry in the order of the
// central directory.
Json inspect(const fs::path& archive) {
    Captured run = capture("python3 -c " + quoted(kInspect) + " " + quoted(archive.string()));
    EXPECT_EQ(run.status, 0) << run.output;
    // With exceptions switched off, output that is not JSON gives a discarded value instead of a
    // throw. Callers that index the result should first assert its size or type.
    return Json::parse(run.output, nullptr, false);
}

// Lower-case hex, the same form as Python's hexdigest and sha256sum, so the three can be compared
// as strings.
std::string sha256(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        // High half first: the byte 0xAF becomes "af".
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Encodes with the standard alphabet and padding, the form the export request carries file
// contents in.
std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // sodium counts the closing NUL in the encoded length: 3 bytes ask for 5 characters, of which
    // 4 are text. Without this the NUL would end up in the JSON string. Empty input asks for 1 and
    // ends as an empty string.
    out.pop_back();
    return out;
}

// Hashes through the external tool, which streams the file, and keeps the 64 hex digits that start
// its output line. GNU sha256sum puts a backslash in front of them when the name holds a backslash
// or newline, so use it on plain names.
std::string sha256File(const fs::path& file) { return capture("sha256sum " + quoted(file.string())).output.substr(0, 64); }

// The standard fixes the output of mt19937, so a seed gives the same bytes on every machine, and a
// failure can be repeated.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(generator() & 0xFF);
    return out;
}

// Sets access and modification time alike. The date differs from the 1980 one the archive must
// show, so a time copied from disk would be noticed.
void setOldTime(const fs::path& file) {
    timeval times[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
    ::utimes(file.c_str(), times);
}

// Adds nothing to TempHome; it only gives these tests their suite name along with the temporary
// home and its file helpers.
class ExportZip : public TempHome {};

}  // namespace

// Runs a whole export through the command table over a folder that already holds three files, then
// checks the archive with three independent readers.
TEST_F(ExportZip, ArchiveBesideTheFolderInWalkOrderWithFixedDatesAndModes) {
    const fs::path desktop = home / "Desktop";
    const fs::path package = desktop / "MyTour";
    // The one source of expected contents, keyed by the name on disk. It covers an empty file, a
    // two-byte UTF-8 name, a backslash in a name and a byte that is not valid UTF-8.
    const std::map<std::string, std::string> files = {
        {"index.html", "<!doctype html>"},
        {"my-tour.json", "{\"name\":\"Tour\"}"},
        {"assets/b.jpg", randomBytes(3000, 1)},
        {"assets/a.png", std::string(5000, 'a')},
        {"assets/\xC3\xA9.png", "e acute"},
        {"assets/empty.txt", ""},
        {"ai-bot-plugin/src/config.js", "export default {};"},
        {"vr-sync-plugin/sync.js", "sync();"},
        {"weird\\name.txt", "backslash"},
        {"bad\xFF.txt", "not utf-8"},
    };
    // Files the package folder already holds keep their own (old) times and modes.
    for (const char* name : {"vr-sync-plugin/sync.js", "weird\\name.txt", "bad\xFF.txt"}) {
        writeFile(package / name, files.at(name));
        // Must follow the write, which would set the modification time to now again.
        setOldTime(package / name);
    }
    // Any mode other than 0644 would do here: the archive has to show 0644 for this file too.
    chmod((package / "bad\xFF.txt").c_str(), 0700);

    Json assets = Json::array();
    // Deliberately not in byte order, so the sorted order expected below cannot come from the
    // request.
    for (const char* name : {"b.jpg", "a.png", "\xC3\xA9.png", "empty.txt"}) {
        assets.push_back({{"fileName", name}, {"base64Contents", base64(files.at(std::string("assets/") + name))}});
    }
    // nlohmann reads a braced list of string-led pairs as an object, so the single plugin file is
    // wrapped in Json::array to stay a list with one object in it.
    const Json request = {{"destinationDir", package.string()}, {"projectFileName", "my-tour.json"},
                          {"projectContents", files.at("my-tour.json")}, {"playerHtml", files.at("index.html")},
                          {"assets", assets},
                          {"pluginFiles", Json::array({{{"relativePath", "ai-bot-plugin/src/config.js"},
                                                        {"base64Contents", base64(files.at("ai-bot-plugin/src/config.js"))}}})},
                          {"createZip", true}};
    CommandOutcome outcome = buildCommandTable().dispatch("export_project_package", Json{{"request", request}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The archive lands next to the package folder, not in it, so it can never become one of its
    // own entries.
    EXPECT_EQ(outcome.value["zipPath"], (desktop / "MyTour.zip").string());

    Json entries = inspect(desktop / "MyTour.zip");
    std::vector<std::string> names;
    for (const Json& e : entries) names.push_back(e["name"]);
    // Files of a folder in byte order, then its sub-folders, the last one first.
    const std::vector<std::string> expected = {
        "bad\xEF\xBF\xBD.txt", "index.html", "my-tour.json", "weird/name.txt", "vr-sync-plugin/sync.js",
        "assets/a.png", "assets/b.jpg", "assets/empty.txt", "assets/\xC3\xA9.png", "ai-bot-plugin/src/config.js"};
    // Compares order as well as names. The backslash file sits among the top-level files because
    // on disk it is one, though its archive name has a slash. The accented name follows
    // "empty.txt" because its first byte, 0xC3, is greater than 'e'. The invalid byte 0xFF has
    // become U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(names, expected);
    for (const Json& e : entries) {
        const std::string name = e["name"];
        // The earliest date the ZIP format can hold.
        EXPECT_EQ(e["date"], Json::parse("[1980,1,1,0,0,0]")) << name;
        // The upper 16 bits of the external attributes hold the Unix mode: 0o100000 marks a
        // regular file, 644 its permissions.
        EXPECT_EQ(e["mode"], "0o100644") << name;
        // Host system 3 is Unix, which tells readers to take the mode above as a Unix one.
        EXPECT_EQ(e["system"], 3) << name;
        // Method 8 is Deflate, expected even for the empty file.
        EXPECT_EQ(e["method"], 8) << name;
        EXPECT_EQ(e["extra"], "") << name;  // no Zip64 or other extra records in a small archive
        // Two names change on their way into the archive, so they are mapped back to the disk name
        // before the lookup; files.at would throw on any other unknown name.
        std::string source = name == "bad\xEF\xBF\xBD.txt" ? "bad\xFF.txt" : name == "weird/name.txt" ? "weird\\name.txt" : name;
        EXPECT_EQ(e["sha"], sha256(files.at(source))) << name;
        EXPECT_EQ(e["size"], files.at(source).size()) << name;
    }

    Captured test = capture("unzip -t " + quoted((desktop / "MyTour.zip").string()));
    EXPECT_EQ(test.status, 0) << test.output;
    // The status alone would do for a damaged entry; the sentence also proves that unzip got as
    // far as testing the whole archive.
    EXPECT_NE(test.output.find("No errors detected"), std::string::npos) << test.output;
    Captured info = capture("zipinfo " + quoted((desktop / "MyTour.zip").string()));
    EXPECT_EQ(info.status, 0) << info.output;
    // 15 is the length of "<!doctype html>". The "-" after "b" says that the entry has neither an
    // extra field nor a data descriptor, and "defN" is normal Deflate.
    EXPECT_NE(info.output.find("-rw-r--r--  6.3 unx       15 b- defN 80-Jan-01 00:00 index.html"), std::string::npos)
        << info.output;
    // Entry names are relative to the package folder. The slash matters in this search, since
    // zipinfo prints the archive's own path, which contains "MyTour.zip".
    EXPECT_EQ(info.output.find("MyTour/"), std::string::npos) << info.output;
    // Equal to the number of files in the map, so the folders have no entries of their own.
    EXPECT_NE(info.output.find("10 files"), std::string::npos) << info.output;
}

// The archive name is the folder's name plus ".zip", placed in the folder's parent.
TEST_F(ExportZip, ArchiveNames) {
    EXPECT_EQ(archivePathFor("Desktop/MyTour"), fs::path("Desktop/MyTour.zip"));
    // A trailing slash leaves a path with an empty last part; the folder name must still be found.
    EXPECT_EQ(archivePathFor("Desktop/MyTour/"), fs::path("Desktop/MyTour.zip"));
    EXPECT_EQ(archivePathFor("/x/Caf\xC3\xA9"), fs::path("/x/Caf\xC3\xA9.zip"));
    // A folder name that is not valid UTF-8 is not carried over; the fixed name "tour.zip" takes
    // its place.
    EXPECT_EQ(archivePathFor("/x/bad\xFF"), fs::path("/x/tour.zip"));
    const fs::path cwd = fs::current_path();
    // "." has no usable name, so it has to be resolved first: in /a/b the answer is /a/b.zip.
    EXPECT_EQ(archivePathFor("."), cwd.parent_path() / (cwd.filename().string() + ".zip"));
}

// Archives one folder with 1, 3 and 16 threads and wants identical bytes, so neither the split of
// the work nor the order in which threads finish may show in the result.
TEST_F(ExportZip, BytesDoNotDependOnTheThreadCount) {
    const fs::path package = home / "Tour";
    // Several blocks per file, a text part that compresses, an empty file and many small ones.
    std::string mixed = randomBytes(2'500'000, 7) + std::string(1'200'000, 'x') + randomBytes(300'001, 8);
    // 4,000,001 bytes in all: random, then a run of one letter, then random again, with an odd
    // length so that the end falls on no round boundary.
    writeFile(package / "assets" / "video.mp4", mixed);
    writeFile(package / "assets" / "empty.bin", "");
    // Sizes run from 0 to 39 * 37 = 1443 bytes, so p0.txt is a second empty file.
    for (int i = 0; i < 40; ++i) writeFile(package / "assets" / ("p" + std::to_string(i) + ".txt"), std::string(i * 37, 'a' + i % 26));
    writeFile(package / "index.html", "page");

    std::string reference;
    for (unsigned threads : {1u, 3u, 16u}) {
        // Each pass writes over the same Tour.zip. It lies beside the package, so an earlier
        // result is not part of the next input.
        zipExportFolder(package, threads);
        std::string bytes = readFile(home / "Tour.zip");
        if (reference.empty()) {
            reference = bytes;
        } else {
            // A plain comparison under EXPECT_TRUE keeps a failure from printing megabytes of
            // binary, as EXPECT_EQ would.
            EXPECT_TRUE(bytes == reference) << threads << " threads wrote different bytes";
        }
    }
    Captured test = capture("unzip -t " + quoted((home / "Tour.zip").string()));
    EXPECT_EQ(test.status, 0) << test.output;
    Json entries = inspect(home / "Tour.zip");
    ASSERT_TRUE(entries.is_array());
    // Without this flag the loop would pass silently if the entry were absent.
    bool found = false;
    for (const Json& e : entries) {
        if (e["name"] == "assets/video.mp4") {
            found = true;
            EXPECT_EQ(e["sha"], sha256File(package / "assets" / "video.mp4"));
        }
    }
    EXPECT_TRUE(found);
    // 2,800,001 of the bytes are random and stay about that size. The total only drops below
    // 4,000,001 if the 1,200,000 equal letters shrink, which leaves ample room for the headers of
    // all 43 entries.
    EXPECT_LT(reference.size(), mixed.size());  // the text part did compress
}

// One file whose blocks differ: random bytes (stored as they are), text, random bytes repeated every
// 4 KiB (high byte entropy, yet Deflate shrinks them), a block half text and half random, and a short
// random tail. Every reader gets the exact bytes back, and only the compressible parts shrink.
TEST_F(ExportZip, MixedBlocksRoundTripExactly) {
    const fs::path package = home / "Tour";
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i) text += "scene-" + std::to_string(i % 97) + " hotspot yaw pitch ";
    // Cut to exactly 1 MiB so that the parts joined below start on multiples of 1 MiB or half of
    // it.
    text.resize(1 << 20);
    std::string repeated;
    // 256 copies make exactly 1 MiB. The repeat distance of 4096 bytes lies within Deflate's 32
    // KiB window, so each copy can refer back to the one before.
    const std::string unit = randomBytes(4096, 3);
    while (repeated.size() < (1u << 20)) repeated += unit;
    // Random from 0, text from 1 MiB, repeats from 2 MiB, the half-and-half stretch from 3 MiB and
    // the tail from 4 MiB, 4,294,305 bytes in total.
    const std::string mixed = randomBytes(1 << 20, 1) + text + repeated + text.substr(0, 1 << 19) +
                              randomBytes(1 << 19, 2) + randomBytes(100'001, 4);
    writeFile(package / "assets" / "mixed.bin", mixed);
    writeFile(package / "index.html", text.substr(0, 5000));
    zipExportFolder(package);

    const fs::path archive = home / "Tour.zip";
    Captured test = capture("unzip -t " + quoted(archive.string()));
    EXPECT_EQ(test.status, 0) << test.output;
    Captured info = capture("zipinfo -l " + quoted(archive.string()));
    EXPECT_EQ(info.status, 0) << info.output;
    Json entries = inspect(archive);
    // Asserted, not expected, because the lines below index the second entry.
    ASSERT_EQ(entries.size(), 2u) << entries.dump();
    EXPECT_EQ(entries[1]["name"], "assets/mixed.bin");
    EXPECT_EQ(entries[1]["sha"], sha256(mixed));
    // The method applies to the whole entry. Incompressible stretches are held in stored blocks
    // inside the Deflate stream, so it stays 8.
    EXPECT_EQ(entries[1]["method"], 8);
    // kInspect does not report the compressed size, so a second short script asks for it.
    Captured sizes = capture("python3 -c " +
                             quoted("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                                    "print(z.getinfo('assets/mixed.bin').compress_size)") +
                             " " + quoted(archive.string()));
    // stoul stops at the newline after the number, and throws if Python printed an error message
    // instead.
    const std::size_t compressed = std::stoul(sizes.output);
    // The three random parts: 1,048,576 + 524,288 + 100,001 = 1,672,865 bytes.
    const std::size_t incompressible = (1 << 20) + (1 << 19) + 100'001;
    EXPECT_GT(compressed, incompressible);  // random bytes cannot shrink
    // The other 2,621,440 bytes have to fit into 400,000 together with all framing. Leaving even
    // the smallest of them, the 524,288 bytes of text, uncompressed would break this limit.
    EXPECT_LT(compressed, incompressible + 400'000) << "the text and the repeats should have compressed";
}

// Only the package's own regular files: a link enters with its target's bytes only when that target
// lies inside the package folder, and a name that would unpack outside the folder stops the archive.
TEST_F(ExportZip, OnlyRegularFilesFromInsideThePackage) {
    const fs::path package = home / "Tour";
    writeFile(package / "index.html", "page");
    writeFile(package / "assets" / "a.jpg", "picture");
    writeFile(home / "outside.txt", "outside");
    fs::create_symlink(home / "outside.txt", package / "linked.txt");
    // A relative target counts from the folder that holds the link, so this one resolves to the
    // picture inside the package.
    fs::create_symlink("assets/a.jpg", package / "inside.jpg");
    fs::create_symlink("../outside.txt", package / "assets" / "climbing.txt");
    // Points at the parent of the package. A walk that followed it would pick up outside.txt and
    // come back to the package again and again.
    fs::create_directory_symlink(home, package / "loop");
    fs::create_symlink(home / "missing", package / "broken");
    // Opening a pipe for reading waits for a writer, so a walk that tried to read it would hang
    // here.
    ASSERT_EQ(::mkfifo((package / "pipe").c_str(), 0600), 0);
    zipExportFolder(package);
    Json entries = inspect(home / "Tour.zip");
    ASSERT_EQ(entries.size(), 3u) << entries.dump();
    EXPECT_EQ(entries[0]["name"], "index.html");
    EXPECT_EQ(entries[1]["name"], "inside.jpg");
    // The entry holds the picture's bytes, not the text of the link.
    EXPECT_EQ(entries[1]["sha"], sha256("picture"));
    EXPECT_EQ(entries[2]["name"], "assets/a.jpg");

    // On Linux each of these is one ordinary file name, but the archive turns backslashes into
    // slashes. "sub/../../x" goes down one folder and up two, so it ends above the starting point
    // even though it does not begin with "..".
    for (const char* name : {"..\\..\\evil.sh", "sub\\..\\..\\x"}) {
        writeFile(package / name, "leftover");
        try {
            zipExportFolder(package);
            ADD_FAILURE() << "archived " << name;
        } catch (const StudioError& e) {
            // The message gives the name as it is on disk, backslashes included, so that the user
            // can find the file.
            EXPECT_EQ(e.text(), "Filesystem error: Refusing to archive " + (package / name).string() +
                                    ": its name would lead out of the folder the archive is unpacked into");
        }
        // A leftover would make the next round, and later exports of this folder, stop at the
        // wrong name.
        fs::remove(package / name);
    }
    EXPECT_EQ(inspect(home / "Tour.zip").size(), 3u);  // the earlier archive is untouched
}

// Reuses one request for three exports: without an archive, with a folder in the archive's place,
// and with a file that cannot be read.
TEST_F(ExportZip, ArchiveOnlyOnRequestAndFailuresAreFilesystemErrors) {
    const fs::path package = home / "Desktop" / "MyTour";
    writeFile(home / "Desktop" / "MyTour.zip", "earlier archive");
    // createZip and pluginFiles are left out, which also shows that both are optional.
    Json request = {{"destinationDir", package.string()}, {"projectFileName", "t.json"}, {"projectContents", "{}"},
                    {"playerHtml", "page"}, {"assets", Json::array()}};
    CommandOutcome outcome = buildCommandTable().dispatch("export_project_package", Json{{"request", request}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // operator[] on a non-const object gives null for an absent key too, so this accepts a null
    // zipPath as well as none.
    EXPECT_TRUE(outcome.value["zipPath"].is_null());
    EXPECT_EQ(readFile(home / "Desktop" / "MyTour.zip"), "earlier archive");

    // A folder where the archive should go: the writer's message, as a Filesystem error.
    fs::remove(home / "Desktop" / "MyTour.zip");
    // Needs the remove before it, since a regular file of that name would stand in the way.
    fs::create_directories(home / "Desktop" / "MyTour.zip");
    request["createZip"] = true;
    outcome = buildCommandTable().dispatch("export_project_package", Json{{"request", request}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Filesystem error: Is a directory (os error 21)");
    for (const auto& entry : fs::directory_iterator(home / "Desktop")) {
        // The failed archive must not leave a temporary file beside the package.
        EXPECT_TRUE(entry.path().filename() == "MyTour" || entry.path().filename() == "MyTour.zip") << entry.path();
    }

    // An unreadable file fails the archive with the system's message.
    fs::remove(home / "Desktop" / "MyTour.zip");
    // Not part of the request, so the export does not rewrite it; it is simply found in the folder
    // when the archive is made.
    writeFile(package / "secret.bin", "x");
    chmod((package / "secret.bin").c_str(), 0);
    // Mode 0 does not stop root, so the check is passed over when the file can still be read.
    if (::access((package / "secret.bin").c_str(), R_OK) != 0) {  // root reads anything
        outcome = buildCommandTable().dispatch("export_project_package", Json{{"request", request}});
        EXPECT_EQ(outcome.error, "Filesystem error: Permission denied (os error 13)");
    }
}

// A single file over 4 GiB, made sparse so that it costs no disk and compresses quickly.
TEST_F(ExportZip, LargeFileIsStoredWithZip64) {
    const fs::path package = home / "Big";
    writeFile(package / "index.html", "page");
    // 4,294,971,409 bytes, just past what a 32-bit size field can hold. The shift needs the 64-bit
    // type, as 1 << 32 on an int is undefined.
    const std::uint64_t size = (std::uint64_t{1} << 32) + 4096 + 17;
    writeFile(package / "assets" / "huge.mp4", "");
    // Extending with truncate leaves a hole that reads as zeros.
    ASSERT_EQ(::truncate((package / "assets" / "huge.mp4").c_str(), static_cast<off_t>(size)), 0);
    // A small entry in the same archive, which must stay free of Zip64 records.
    writeFile(package / "z-after.txt", "after the large file");

    auto started = std::chrono::steady_clock::now();
    zipExportFolder(package);
    // zipfile's own test reads every entry and checks its CRC (unzip -t would take four times as long).
    Captured read = capture("python3 -c " +
                            quoted("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nprint('bad', z.testzip())\n"
                                   "for i in z.infolist(): print(i.filename, i.file_size, i.extra[:2].hex())") +
                            " " + quoted((home / "Big.zip").string()));
    EXPECT_EQ(read.status, 0) << read.output;
    // testzip returns the name of the first damaged entry, or None.
    EXPECT_NE(read.output.find("bad None\n"), std::string::npos) << read.output;
    // "0100" is the tag 0x0001 in little-endian order, the mark of the Zip64 extra record.
    EXPECT_NE(read.output.find("assets/huge.mp4 " + std::to_string(size) + " 0100\n"), std::string::npos) << read.output;
    // A small entry has no extra bytes, so its line ends right after the space.
    EXPECT_NE(read.output.find("index.html 4 \n"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("z-after.txt 20 \n"), std::string::npos) << read.output;
    // The time for writing and reading goes into the test report only; no limit is checked, so a
    // slow machine does not fail.
    RecordProperty("seconds", std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()));
}
