// Streamed imports: the dialog-path copy and the chunked import answer exactly like
// save_imported_asset and never leave a half-written file behind.
#include <sys/resource.h>

#include <string>

#include "app/command_registry.hpp"
#include "core/command_table.hpp"
#include "core/studio_error.hpp"
#include "imports/chosen_files.hpp"
#include "imports/chunked_import.hpp"
#include "imports/path_import.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::TempHome;

namespace {

// Gives each test its own command table and the path of a project in the temporary documents
// folder.
class StreamedImports : public TempHome {
protected:
    // Member initialisers run before SetUp, so the table exists before the paths below are filled
    // in.
    CommandTable table = buildCommandTable();
    fs::path project;
    fs::path folder;

    // The base part has to come first, since the paths are derived from documents. Nothing is
    // created on disk here; the imports make the assets folder themselves.
    void SetUp() override {
        TempHome::SetUp();
        folder = documents / "Orbisk Studio" / "Projects" / "tour";
        project = folder / "project.json";
    }

    // Wraps the arguments the way these commands expect them, under a "request" key.
    CommandOutcome run(const std::string& name, Json request) {
        return table.dispatch(name, {{"request", std::move(request)}});
    }

    // Bytes whose every position differs from its neighbours, so a misplaced chunk shows.
    static std::string pattern(std::size_t size) {
        std::string bytes(size, '\0');
        // Neighbours differ by 131, or 132 at each multiple of 251, modulo 256: the values start
        // 0, 131, 6. Without the i / 251 term the bytes would repeat every 256 and a chunk moved
        // by a round amount would go unnoticed; with it they repeat only after 251 * 256 = 64,256.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
        return bytes;
    }
};

// The tests' own encoder, so that the decoders are not checked against their own counterpart.
std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with zeros for absent ones. The casts stop bytes
        // above 0x7F from being sign-extended over their neighbours.
        const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        // Padding replaces the characters that hold no input: "A" alone gives "QQ==", two bytes
        // end in one "=".
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

TEST_F(StreamedImports, CopiesAChosenFileByItsPathWithProgress) {
    const fs::path source = home / "Pictures" / "Lobby view (1).JPG";
    const std::string bytes = pattern(40 * 1024 * 1024 + 7);  // more than two copy steps
    writeFile(source, bytes);
    // Only paths handed over by the user may be copied; without this the import is refused, as the
    // next test shows.
    rememberChosenFile(source.string());

    std::vector<std::uint64_t> seen;
    // The total must be the full size from the first report on, so a progress bar never has to
    // change its scale.
    CommandContext context(makeCancelFlag(), [&](const CommandProgress& report) {
        EXPECT_EQ(report.total, bytes.size());
        seen.push_back(report.done);
    });
    const ImportedAsset asset = importAssetFromPath(project.string(), source.string(), "asset-panorama-1-Lobby view (1).JPG", context);
    // The space and both parentheses each become one underscore, which is why two stand side by
    // side before the 1. Hyphens, dots and letter case stay.
    EXPECT_EQ(asset.relativePath, "assets/asset-panorama-1-Lobby_view__1_.JPG");
    EXPECT_EQ(asset.absolutePath, (folder / "assets" / "asset-panorama-1-Lobby_view__1_.JPG").string());
    EXPECT_EQ(asset.sizeBytes, bytes.size());
    EXPECT_EQ(readFile(asset.absolutePath), bytes);
    // Reports closer than 100 ms are thinned out; the first and the last always arrive.
    ASSERT_GE(seen.size(), 2u);
    // A report of 0 comes before any data is copied, so the page can show the bar at once.
    EXPECT_EQ(seen.front(), 0u);
    EXPECT_EQ(seen.back(), bytes.size());

    // Through the command table: the same answer shape as save_imported_asset.
    const auto outcome = run("import_asset_from_path", {{"projectPath", project.string()},
                                                        {"sourcePath", source.string()},
                                                        {"fileName", "again.jpg"}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Comparing whole dumps also catches an extra key, which separate checks of each field would
    // miss.
    EXPECT_EQ(outcome.value.dump(), Json({{"absolutePath", (folder / "assets" / "again.jpg").string()},
                                          {"relativePath", "assets/again.jpg"},
                                          {"sizeBytes", bytes.size()}})
                                         .dump());
}

// Each case breaks one condition and keeps the others valid, so a refusal can only come from the
// condition meant.
TEST_F(StreamedImports, RefusesWhatWasNotChosenOrCannotBeCopied) {
    const fs::path secret = home / ".ssh" / "id_ed25519";
    // The file exists and can be read; it is refused only because nobody chose it.
    writeFile(secret, "key");
    auto outcome = run("import_asset_from_path",
                       {{"projectPath", project.string()}, {"sourcePath", secret.string()}, {"fileName", "k"}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("file dialog"), std::string::npos) << outcome.error;
    // Refused before the destination is opened, so not even an empty file appears.
    EXPECT_FALSE(fs::exists(folder / "assets" / "k"));

    const fs::path gone = home / "gone.jpg";
    rememberChosenFile(gone.string());
    outcome = run("import_asset_from_path", {{"projectPath", project.string()}, {"sourcePath", gone.string()}, {"fileName", "g"}});
    EXPECT_FALSE(outcome.ok);
    // A chosen path need not exist any more when it is imported; the system's "no such file"
    // error, number 2, is passed on.
    EXPECT_NE(outcome.error.find("os error 2"), std::string::npos) << outcome.error;

    // A folder can be remembered like any path, but not copied.
    rememberChosenFile(home.string());
    outcome = run("import_asset_from_path", {{"projectPath", project.string()}, {"sourcePath", home.string()}, {"fileName", "d"}});
    EXPECT_FALSE(outcome.ok);

    // The picture is chosen and readable, so the refusal comes from the project path, which does
    // not name a .json file.
    const fs::path notJson = home / "tour" / "project.txt";
    const fs::path picture = home / "p.jpg";
    writeFile(picture, "jpeg");
    rememberChosenFile(picture.string());
    outcome = run("import_asset_from_path", {{"projectPath", notJson.string()}, {"sourcePath", picture.string()}, {"fileName", "p.jpg"}});
    EXPECT_FALSE(outcome.ok);

    // Importing a project's own asset onto itself would empty it: refused, the file intact.
    const fs::path own = folder / "assets" / "own.jpg";
    writeFile(own, "precious");
    rememberChosenFile(own.string());
    outcome = run("import_asset_from_path", {{"projectPath", project.string()}, {"sourcePath", own.string()}, {"fileName", "own.jpg"}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(readFile(own), "precious");
}

// A page knows only the name, size and time of a dropped file; the host looks up the path from the
// drops it has recorded.
TEST_F(StreamedImports, FindsADroppedFileByNameSizeAndTimeAndCopiesIt) {
    const fs::path older = home / "Desktop" / "hall.jpg";
    const fs::path newer = home / "Downloads" / "hall.jpg";
    writeFile(older, "older picture");
    // Both texts are 13 bytes long and both files have the same name, so neither can tell them
    // apart.
    writeFile(newer, "newer picture");
    // Leaves out lastModifiedMs when the caller passes null. EXPECT is used because ASSERT returns
    // without a value, which a lambda with a result does not allow.
    const auto find = [&](const std::string& name, std::uint64_t size, Json modified) {
        Json request = {{"fileName", name}, {"sizeBytes", size}};
        if (!modified.is_null()) request["lastModifiedMs"] = modified;
        const auto outcome = run("find_dropped_file", request);
        EXPECT_TRUE(outcome.ok) << outcome.error;
        return outcome.value["sourcePath"];
    };
    // Nothing dropped yet: the page sends the bytes itself.
    EXPECT_TRUE(find("hall.jpg", 13, nullptr).is_null());
    // The file is there on disk, but it has not been dropped yet, so it may not be read.
    EXPECT_FALSE(run("import_asset_from_path", {{"projectPath", project.string()}, {"sourcePath", newer.string()}, {"fileName", "h.jpg"}}).ok);

    // Two separate drops. The times are the ones recorded with the drop; the files' real times on
    // disk are not consulted.
    rememberDrop({{older.string(), 13, 1'700'000'000'000}});
    rememberDrop({{newer.string(), 13, 1'800'000'000'000}});
    const struct {
        std::string name;
        std::uint64_t size;
        Json modified;
        Json expected;
    } cases[] = {
        {"hall.jpg", 13, nullptr, newer.string()},                         // the latest drop of that name and size
        {"hall.jpg", 13, 1'700'000'001'500, older.string()},               // the time tells them apart (within 2 s)
        {"hall.jpg", 13, 1'750'000'000'000, nullptr},                      // no drop at that time
        {"hall.jpg", 14, nullptr, nullptr},                                // another size
        {"Hall.jpg", 13, nullptr, nullptr},                                // names are exact
    };
    for (const auto& c : cases) EXPECT_EQ(find(c.name, c.size, c.modified), c.expected) << c.name << " " << c.size;

    // A dropped file counts as handed over: the host copies it by its path.
    const auto outcome = run("import_asset_from_path", {{"projectPath", project.string()}, {"sourcePath", newer.string()}, {"fileName", "h.jpg"}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(readFile(folder / "assets" / "h.jpg"), "newer picture");

    // The latest drop's files, handed out once.
    auto taken = table.dispatch("take_dropped_files", Json::object());
    ASSERT_TRUE(taken.ok) << taken.error;
    // Only the second drop is returned, and the lookups and the import before it have not used it
    // up.
    EXPECT_EQ(taken.value["files"], Json::array({{{"sourcePath", newer.string()}, {"fileName", "hall.jpg"}, {"sizeBytes", 13}}}));
    taken = table.dispatch("take_dropped_files", Json::object());
    // An empty list, not an error, so a page may ask more than once.
    EXPECT_EQ(taken.value["files"], Json::array());
}

// Cancelling is cooperative: the copy looks at the flag while it runs and throws, and the part
// already written is removed.
TEST_F(StreamedImports, CancelledCopyLeavesNoFile) {
    const fs::path source = home / "big.webm";
    writeFile(source, pattern(40 * 1024 * 1024));
    // The author cancels as soon as the copy has begun.
    const CancelFlag cancel = makeCancelFlag();
    // The callback and the context share one flag. The first report sets it, so the copy is
    // stopped while it is still running.
    CommandContext context(cancel, [&](const CommandProgress&) { cancel->store(true); });
    EXPECT_THROW(importAssetFromPath(project.string(), source.string(), "big.webm", context), CommandCancelled);
    EXPECT_FALSE(fs::exists(folder / "assets" / "big.webm"));
}

// Begin returns an id, each append adds to the file under that id, and finish closes it and
// describes the asset.
TEST_F(StreamedImports, ChunkedImportWritesChunksInOrder) {
    const std::string bytes = pattern(3 * 1000 * 1000 + 1);
    auto begun = run("begin_asset_import", {{"projectPath", project.string()}, {"fileName", "asset-video-9-clip (2).webm"}});
    ASSERT_TRUE(begun.ok) << begun.error;
    const std::string id = begun.value["importId"];
    std::uint64_t received = 0;
    // 999,999 is divisible by 3, so full chunks encode without padding. The 3,000,001 bytes go out
    // in four chunks, the last one only 4 bytes long.
    for (std::size_t offset = 0; offset < bytes.size(); offset += 999999) {
        auto appended = run("append_asset_import", {{"importId", id}, {"base64Chunk", base64(bytes.substr(offset, 999999))}});
        ASSERT_TRUE(appended.ok) << appended.error;
        // The running total of decoded bytes, not the size of this chunk.
        received = appended.value["receivedBytes"];
    }
    EXPECT_EQ(received, bytes.size());
    auto finished = run("finish_asset_import", {{"importId", id}});
    ASSERT_TRUE(finished.ok) << finished.error;
    EXPECT_EQ(finished.value["relativePath"], "assets/asset-video-9-clip__2_.webm");
    EXPECT_EQ(finished.value["sizeBytes"], bytes.size());
    EXPECT_EQ(readFile(finished.value["absolutePath"].get<std::string>()), bytes);
    // The id is spent.
    EXPECT_FALSE(run("finish_asset_import", {{"importId", id}}).ok);
}

// The window's raw chunks (posted to the import scheme) land where the base64 ones would.
TEST_F(StreamedImports, RawChunksLandInOrderAndStrayOnesAreRefused) {
    const std::string bytes = pattern(2 * 1000 * 1000 + 7);
    auto begun = run("begin_asset_import", {{"projectPath", project.string()}, {"fileName", "asset-panorama-1-yard.png"}});
    ASSERT_TRUE(begun.ok) << begun.error;
    const std::string id = begun.value["importId"];
    EXPECT_EQ(begun.value["uploadAddress"], "orbisk-import://localhost/" + id);
    // The same registry the commands use: an import begun through the table is continued here and
    // finished through the table again.
    ChunkedImports& imports = chunkedImports();
    // The offset must equal the bytes received so far, and the new total comes back as the next
    // offset.
    EXPECT_EQ(imports.appendBytes(id, 0, bytes.data(), 1000000), 1000000u);
    // Unknown id, a repeated or skipped offset, an oversized chunk: refused, nothing written.
    EXPECT_THROW(imports.appendBytes("import-unknown", 1000000, bytes.data(), 10), StudioError);
    EXPECT_THROW(imports.appendBytes(id, 0, bytes.data(), 10), StudioError);
    EXPECT_THROW(imports.appendBytes(id, 1000001, bytes.data(), 10), StudioError);
    // One byte over the limit, sent below with the right id and offset so that only its size can
    // cause the refusal.
    const std::string tooBig(ChunkedImports::kMaxChunkBytes + 1, 'x');
    EXPECT_THROW(imports.appendBytes(id, 1000000, tooBig.data(), tooBig.size()), StudioError);
    // Still accepted at 1,000,000: the refused chunks neither moved the position nor ended the
    // import.
    EXPECT_EQ(imports.appendBytes(id, 1000000, bytes.data() + 1000000, bytes.size() - 1000000), bytes.size());
    auto finished = run("finish_asset_import", {{"importId", id}});
    ASSERT_TRUE(finished.ok) << finished.error;
    EXPECT_EQ(finished.value["sizeBytes"], bytes.size());
    EXPECT_EQ(readFile(finished.value["absolutePath"].get<std::string>()), bytes);
    // Finishing gives up the id for raw chunks too, even at the offset that would come next.
    EXPECT_THROW(imports.appendBytes(id, bytes.size(), bytes.data(), 1), StudioError);
}

TEST_F(StreamedImports, ChunkedImportRefusesBadChunksAndCancels) {
    auto begun = run("begin_asset_import", {{"projectPath", project.string()}, {"fileName", "x.png"}});
    ASSERT_TRUE(begun.ok) << begun.error;
    const std::string id = begun.value["importId"];
    // A line break inside the text is refused, not skipped as some decoders do.
    auto bad = run("append_asset_import", {{"importId", id}, {"base64Chunk", "AA\nA="}});
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("Invalid imported asset contents"), std::string::npos) << bad.error;
    // All "A" and a multiple of four long, so it is valid base64 and only its length is wrong.
    const std::string tooBig(16 * 1024 * 1024 + 4, 'A');
    EXPECT_FALSE(run("append_asset_import", {{"importId", id}, {"base64Chunk", tooBig}}).ok);
    EXPECT_FALSE(run("append_asset_import", {{"importId", "import-unknown"}, {"base64Chunk", "AAAA"}}).ok);

    // The file exists under its final name from the start of the import, and the refused chunks
    // have not ended it; that is why cancelling has to delete it.
    EXPECT_TRUE(fs::exists(folder / "assets" / "x.png"));
    EXPECT_TRUE(run("cancel_asset_import", {{"importId", id}}).ok);
    EXPECT_FALSE(fs::exists(folder / "assets" / "x.png"));
    // Cancelling twice succeeds, so a page can clean up without knowing whether the import is
    // still open.
    EXPECT_TRUE(run("cancel_asset_import", {{"importId", id}}).ok);

    EXPECT_FALSE(run("begin_asset_import", {{"projectPath", ""}, {"fileName", "x.png"}}).ok);
}

}  // namespace

#include <random>

#include "core/base64.hpp"
#include "imports/fast_base64.hpp"

namespace {

// The chunk decoder accepts and refuses exactly what the core decoder does, with its words.
TEST(ImportChunkDecoding, AgreesWithTheCoreDecoder) {
    std::mt19937 random(7);
    // Sizes from 0 to 69 cover each kind of padding many times, on short texts as well as longer
    // ones.
    for (std::size_t size = 0; size < 70; ++size) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string text = base64(bytes);
        EXPECT_EQ(decodeImportChunk(text), bytes) << size;
        EXPECT_EQ(decodeImportChunk(text), decodeBase64(text)) << size;
    }
    // Wrong lengths, misplaced padding, foreign characters, and "AB==" and "AAB=", whose unused
    // last bits are not zero. "QQ==" is well formed, so agreement is also checked on a text that
    // both should accept.
    for (const std::string bad : {"A", "AA", "AAA=A", "AB==", "AAB=", "====", "A===", "AA=A", "AA\nA", "AA A", "AAA-", "AA==AAAA", "QQ=="}) {
        // Both start empty and are filled only by a refusal. If one decoder accepts what the other
        // refuses, an empty string meets a message and the comparison fails.
        std::string fast, core;
        try {
            decodeImportChunk(bad);
        } catch (const StudioError& e) {
            fast = e.text();
        }
        try {
            decodeBase64(bad);
        } catch (const StudioError& e) {
            core = e.text();
        }
        EXPECT_EQ(fast, core) << bad;
    }
}

}  // namespace
