// export_project_package through the command table: layout, name rules, sources, re-exports and
// the guard that keeps emptying assets/ from destroying anything but an earlier package's media.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "app/command_registry.hpp"
#include "core/relative_path.hpp"
#include "core/command_table.hpp"
#include "core/studio_error.hpp"
#include "core/base64.hpp"
#include "export/export_package.hpp"
#include "export/zip_archive.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::TempHome;

namespace {

std::string base64(const std::string& bytes) { return encodeBase64(bytes); }

// Walks the folder recursively and gives each entry's path relative to it, folders with a trailing
// "/". The set makes comparisons independent of directory order. The iterator does not descend
// into linked folders, so files behind a link are not listed as the folder's own.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string() + (entry.is_directory() ? "/" : ""));
    }
    return names;
}

// The id is what ties a folder to this project: a later export finds a document with "project-1"
// there and may then empty assets/. Tests that need a foreign project use another id. The text is
// also expected back byte for byte as the document copy.
constexpr const char* kDocument = "{\"id\":\"project-1\",\"name\":\"Tour\"}";

// Fixture for exports below a temporary home. A test changes destination to aim at another folder
// and must do so before calling request(), which copies the path into the JSON at that moment; a
// request built earlier keeps pointing at the old folder.
class ExportPackage : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // Only named here, not created: the export has to make the folder and its parents itself.
        destination = home / "Desktop" / "MyTour";
    }

    // A complete request holding the fields these tests give in common. Optional ones such as
    // pluginFiles, createZip and removeBranding are left out, so a plain request() also shows that
    // an export works without them; tests add or replace keys on the returned object.
    Json request(Json assets = Json::array()) const {
        return Json{{"destinationDir", destination.string()},
                    {"projectFileName", "my-tour.json"},
                    {"projectContents", kDocument},
                    {"playerHtml", "<!doctype html><title>Tour</title>"},
                    {"assets", std::move(assets)}};
    }

    // Goes through the command table rather than calling the export directly, so argument checks
    // and the turning of errors into outcome.error are exercised too. A failed export therefore
    // shows as ok == false with a text, not as an exception in the test.
    CommandOutcome run(const Json& request) const {
        return buildCommandTable().dispatch("export_project_package", Json{{"request", request}});
    }

    fs::path destination;
};

}  // namespace

TEST(ExportNameRules, FileNamesAndRelativePaths) {
    EXPECT_EQ(validateExportFileName(" my-tour.json\t"), "my-tour.json");
    EXPECT_EQ(validateExportFileName("\xE3\x80\x80photo.jpg"), "photo.jpg");  // ideographic space
    EXPECT_EQ(validateExportFileName(".hidden"), ".hidden");
    // A file name is refused when it contains ".." anywhere, even harmlessly in the middle as in
    // "my..tour.json", and when nothing or only "." is left after trimming. A single leading dot
    // as in ".hidden" is fine.
    for (const char* bad : {"", "  ", ".", "..", "../x.json", "a/b.json", "a\\b.json", "my..tour.json", "..png", " .. "}) {
        try {
            validateExportFileName(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const StudioError& e) {
            // The message quotes the input as it was given, not the trimmed form: for " .. " the
            // blanks on both sides are part of the expected text.
            EXPECT_EQ(e.text(), std::string("Invalid imported asset contents: Unsafe file name in export package: ") + bad);
        }
    }

    EXPECT_EQ(validateExportRelativePath(" assets/a.png "), "assets/a.png");
    EXPECT_EQ(validateExportRelativePath("ai-bot-plugin/src/config.js"), "ai-bot-plugin/src/config.js");
    // Relative paths are judged segment by segment, so two dots inside a longer segment pass here
    // although the file name rule would refuse them; only a segment that is exactly "." or ".." is
    // refused.
    EXPECT_EQ(validateExportRelativePath("a..b/c"), "a..b/c");
    // Besides the dot segments, the list covers an empty path, a leading slash, an empty segment
    // in the middle or at the end, a colon (drive letters included) and backslashes, which would
    // separate folders on Windows.
    for (const char* bad : {"", " ", "/abs.js", "\\abs.js", "C:/x", "a:b", "assets//a.png", "assets/", "./a", "a/./b",
                            "a/../b", "..", "assets\\a.png"}) {
        try {
            validateExportRelativePath(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const StudioError& e) {
            EXPECT_EQ(e.text(), std::string("Invalid imported asset contents: Unsafe relative path in export package: ") + bad);
        }
    }
}

TEST(ExportBase64, StrictStandardAlphabetWithPadding) {
    EXPECT_EQ(decodeBase64(""), "");
    EXPECT_EQ(decodeBase64("QQ=="), "A");
    // Both characters outside the letters and digits at once: "+", "/" and "8" stand for 62, 63
    // and 60, in bits 111110 111111 111100. The first sixteen bits give FB FF and the two left
    // over are zero.
    EXPECT_EQ(decodeBase64("+/8="), "\xFB\xFF");
    // "QR==" is refused although its length and padding are right: "R" is 17, binary 010001, and
    // the four low bits that belong to no byte must be zero. A lenient decoder would read it as
    // "A", just like "QQ==". The others break the padding, continue after it, contain white space
    // or use the URL alphabet.
    for (const char* bad : {"QQ", "QQ=", "QR==", "Q===", "QQ==QQ==", "QQ\n==", " QQ==", "-_8=", "QQ=A"}) {
        try {
            decodeBase64(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const StudioError& e) {
            EXPECT_EQ(e.kind(), StudioError::Kind::InvalidAsset) << bad;
            EXPECT_FALSE(e.message().empty()) << bad;
        }
    }
}

TEST_F(ExportPackage, EmptyAssetListWritesPageDocumentAndEmptyFolder) {
    Json r = request();
    r["projectFileName"] = " my-tour.json ";
    CommandOutcome outcome = run(r);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Comparing the dumped text fixes the order of the keys as well as their values. fileName is
    // the trimmed name actually written, and zipPath is null because the request did not ask for
    // an archive.
    EXPECT_EQ(outcome.value.dump(), R"({"fileName":"my-tour.json","assetCount":0,"zipPath":null})");
    EXPECT_EQ(listing(destination), (std::set<std::string>{"assets/", "index.html", "my-tour.json"}));
    EXPECT_EQ(readFile(destination / "index.html"), "<!doctype html><title>Tour</title>");
    EXPECT_EQ(readFile(destination / "my-tour.json"), kDocument);
}

TEST_F(ExportPackage, AssetsFromSourcesAndBase64AndPluginFiles) {
    writeFile(home / "media" / "pano.jpg", std::string("\xFF\xD8\x00jpeg", 7));
    fs::create_symlink(home / "media" / "pano.jpg", home / "media" / "link.jpg");
    // Each entry shows one rule: sourcePath wins over base64Contents when both are given, an entry
    // with neither becomes an empty file, names are trimmed before use, and a source that is a
    // link is read through to the file it leads to.
    Json r = request(Json::array({
        {{"fileName", "a.jpg"}, {"sourcePath", (home / "media" / "pano.jpg").string()}, {"base64Contents", base64("ignored")}},
        {{"fileName", "b.bin"}, {"base64Contents", base64(std::string("\x00\x01\x02", 3))}},
        {{"fileName", "empty.txt"}},
        {{"fileName", " same.txt "}, {"base64Contents", base64("first")}},
        {{"fileName", "same.txt"}, {"base64Contents", base64("second")}},
        {{"fileName", "linked.jpg"}, {"sourcePath", (home / "media" / "link.jpg").string()}},
    }));
    r["pluginFiles"] = Json::array({{{"relativePath", "ai-bot-plugin/src/config.js"}, {"base64Contents", base64("cfg")}},
                                    {{"relativePath", " vr-sync-plugin/sync.js "}, {"base64Contents", base64("sync")}}});
    CommandOutcome outcome = run(r);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Counts the entries of the request, not the files on disk: the two entries named same.txt end
    // up as one file, so six assets leave five files in assets/. The plug-in files are not
    // counted.
    EXPECT_EQ(outcome.value["assetCount"], 6);
    EXPECT_EQ(readFile(destination / "assets" / "a.jpg"), std::string("\xFF\xD8\x00jpeg", 7));
    EXPECT_EQ(readFile(destination / "assets" / "b.bin"), std::string("\x00\x01\x02", 3));
    EXPECT_TRUE(fs::is_regular_file(destination / "assets" / "empty.txt"));
    EXPECT_EQ(fs::file_size(destination / "assets" / "empty.txt"), 0u);
    // The first entry was " same.txt ", which trims to the same name; entries are written in
    // order, so the later one replaces it.
    EXPECT_EQ(readFile(destination / "assets" / "same.txt"), "second");
    // The package must hold the picture itself. A copied link would point into this computer's
    // media folder and break once the package is moved elsewhere.
    EXPECT_FALSE(fs::is_symlink(destination / "assets" / "linked.jpg"));
    EXPECT_EQ(readFile(destination / "assets" / "linked.jpg"), std::string("\xFF\xD8\x00jpeg", 7));
    EXPECT_EQ(readFile(destination / "ai-bot-plugin" / "src" / "config.js"), "cfg");
    EXPECT_EQ(readFile(destination / "vr-sync-plugin" / "sync.js"), "sync");
}

TEST_F(ExportPackage, DiskScriptsCarryEachMarkedMediumAsBase64) {
    // Lengths 0 to 4 cover every Base64 padding case; the sourced file is read from disk.
    writeFile(home / "media" / "pano.jpg", std::string("\xFF\xD8\x00\x80jpeg", 8));
    Json assets = Json::array({{{"fileName", "Room #2.jpg"}, {"sourcePath", (home / "media" / "pano.jpg").string()}, {"diskScript", true}},
                               {{"fileName", "plain.png"}, {"base64Contents", base64("no script")}}});
    const std::vector<std::string> samples{"", "a", "ab", "abc", std::string("\x00\xFE\xFF\x01", 4)};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The samples become s0.bin to s4.bin. For example s1.bin holds "a", so its script
        // s1.bin.js must carry "YQ==", while the empty s0.bin carries an empty string and still
        // gets a script.
        assets.push_back({{"fileName", "s" + std::to_string(i) + ".bin"}, {"base64Contents", base64(samples[i])}, {"diskScript", true}});
    }
    CommandOutcome outcome = run(request(assets));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Scripts are not asset files of their own.
    EXPECT_EQ(outcome.value["assetCount"], 7);
    // The exact text expected of a script. Whichever script the page loads first creates the array
    // and the later ones append to it, so their order does not matter. The name goes through Json
    // so that quotes or backslashes in it would be escaped.
    const auto script = [](const std::string& name, const std::string& bytes) {
        return "(window.orbiskDiskMedia = window.orbiskDiskMedia || []).push([" + Json(name).dump() + ", \"" + base64(bytes) + "\"]);\n";
    };
    EXPECT_EQ(readFile(destination / "assets" / "Room #2.jpg.js"), script("Room #2.jpg", std::string("\xFF\xD8\x00\x80jpeg", 8)));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::string name = "s" + std::to_string(i) + ".bin";
        EXPECT_EQ(readFile(destination / "assets" / (name + ".js")), script(name, samples[i])) << name;
    }
    // A script is written only for assets marked with diskScript; this one was not.
    EXPECT_FALSE(fs::exists(destination / "assets" / "plain.png.js"));
}

TEST_F(ExportPackage, FailuresStopAtTheFirstAndSayWhy) {
    writeFile(home / "media" / "folder" / "x", "x");
    fs::create_symlink(home / "nowhere.jpg", home / "media" / "broken.jpg");
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        std::string error;
        // Whether index.html exists after the failure, which tells how far the export got: the
        // project file name is checked before the page is written, asset and plug-in entries only
        // afterwards.
        bool pageWritten;
    };
    // These strings are captured by reference in the cases below, so they have to live until the
    // loop has run.
    const std::string missing = (home / "media" / "missing.jpg").string();
    const std::string folder = (home / "media" / "folder").string();
    const std::string broken = (home / "media" / "broken.jpg").string();
    const Case cases[] = {
        {"project name with a path", [](Json& r) { r["projectFileName"] = "../x.json"; },
         "Invalid imported asset contents: Unsafe file name in export package: ../x.json", false},
        {"project name in a folder", [](Json& r) { r["projectFileName"] = "a/b.json"; },
         "Invalid imported asset contents: Unsafe file name in export package: a/b.json", false},
        {"project name with two dots", [](Json& r) { r["projectFileName"] = "my..tour.json"; },
         "Invalid imported asset contents: Unsafe file name in export package: my..tour.json", false},
        {"asset name with two dots", [](Json& r) { r["assets"] = Json::array({{{"fileName", "..png"}}}); },
         "Invalid imported asset contents: Unsafe file name in export package: ..png", true},
        {"missing source", [&](Json& r) { r["assets"] = Json::array({{{"fileName", "a.jpg"}, {"sourcePath", missing}}}); },
         "Filesystem error: Asset file not found: " + missing, true},
        {"source is a folder", [&](Json& r) { r["assets"] = Json::array({{{"fileName", "a.jpg"}, {"sourcePath", folder}}}); },
         "Filesystem error: Asset file not found: " + folder, true},
        {"source is a broken link", [&](Json& r) { r["assets"] = Json::array({{{"fileName", "a.jpg"}, {"sourcePath", broken}}}); },
         "Filesystem error: Asset file not found: " + broken, true},
        {"plug-in path with a doubled slash",
         [](Json& r) { r["pluginFiles"] = Json::array({{{"relativePath", "ai-bot-plugin//config.js"}, {"base64Contents", ""}}}); },
         "Invalid imported asset contents: Unsafe relative path in export package: ai-bot-plugin//config.js", true},
        {"absolute plug-in path",
         [](Json& r) { r["pluginFiles"] = Json::array({{{"relativePath", "/abs.js"}, {"base64Contents", ""}}}); },
         "Invalid imported asset contents: Unsafe relative path in export package: /abs.js", true},
    };
    for (const Case& c : cases) {
        // Each case starts without the folder; a page left by the previous case would otherwise be
        // taken for one this case had written.
        fs::remove_all(destination);
        Json r = request();
        c.change(r);
        CommandOutcome outcome = run(r);
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_EQ(outcome.error, c.error) << c.what;
        EXPECT_EQ(fs::exists(destination / "index.html"), c.pageWritten) << c.what;
        // True even for a bad project file name: the assets folder is made before that name is
        // checked.
        EXPECT_TRUE(fs::is_directory(destination / "assets")) << c.what;
        EXPECT_FALSE(fs::exists(home / "x.json")) << c.what;
        EXPECT_FALSE(fs::exists("/abs.js")) << c.what;
    }

    // Base64 problems: the plug-in contents are decoded before its path is checked.
    for (const auto& change : std::vector<std::function<void(Json&)>>{
             [](Json& r) { r["assets"] = Json::array({{{"fileName", "a.bin"}, {"base64Contents", "QQ==\n"}}}); },
             [](Json& r) { r["pluginFiles"] = Json::array({{{"relativePath", "/abs.js"}, {"base64Contents", "Q"}}}); },
         }) {
        Json r = request();
        change(r);
        CommandOutcome outcome = run(r);
        EXPECT_FALSE(outcome.ok);
        // rfind with position 0 can match only at the start, so this is a prefix test. What
        // follows the prefix is the decoder's own explanation, which is left open here.
        EXPECT_EQ(outcome.error.rfind("Invalid imported asset contents: ", 0), 0u) << outcome.error;
        EXPECT_EQ(outcome.error.find("Unsafe"), std::string::npos) << outcome.error;
    }

    // A required field missing: the bridge refuses before anything is written.
    fs::remove_all(destination);
    Json r = request();
    r.erase("playerHtml");
    EXPECT_FALSE(run(r).ok);
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(ExportPackage, ReExportWithFewerAssetsKeepsOnlyTheNewOnesAndOtherFiles) {
    ASSERT_TRUE(run(request(Json::array({{{"fileName", "a.jpg"}, {"base64Contents", base64("a")}},
                                         {{"fileName", "b.jpg"}, {"base64Contents", base64("b")}}})))
                    .ok);
    // A file of the author's own beside the package. It is not JSON, which must not stop the
    // folder from being recognised: my-tour.json from the first export carries the matching id.
    // Only the content of assets/ is cleared, so this file stays.
    writeFile(destination / "old-name.json", "older document copy");
    Json second = request(Json::array({{{"fileName", "c.jpg"}, {"base64Contents", base64("c")}}}));
    second["playerHtml"] = "new page";
    CommandOutcome outcome = run(second);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(listing(destination),
              (std::set<std::string>{"assets/", "assets/c.jpg", "index.html", "my-tour.json", "old-name.json"}));
    EXPECT_EQ(readFile(destination / "index.html"), "new page");
}

TEST_F(ExportPackage, RefusesToEmptyAnAssetsFolderThatIsNotAnEarlierPackages) {
    // The destination is the project folder itself: its assets/ holds the export's own sources.
    const fs::path project = documents / "Orbisk Studio" / "Projects" / "lobby";
    writeFile(project / "project.json", R"({"name":"Lobby"})");
    writeFile(project / "assets" / "Lobby.jpg", "lobby picture");
    writeFile(project / "assets" / "unused.png", "kept media");
    destination = project;
    // The export would empty assets/ before copying from it, so Lobby.jpg would be gone by the
    // time it was read, and unused.png lost with it.
    Json r = request(Json::array({{{"fileName", "asset-panorama-1-Lobby.jpg"},
                                   {"sourcePath", (project / "assets" / "Lobby.jpg").string()}}}));
    CommandOutcome outcome = run(r);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Filesystem error: Refusing to empty " + (project / "assets").string() +
                                 ": it holds files this export copies from; choose another export folder");
    // Neither index.html nor my-tour.json has appeared: the refusal comes before the first write,
    // unlike a bad asset entry, which is noticed after the page is written.
    EXPECT_EQ(listing(project), (std::set<std::string>{"assets/", "assets/Lobby.jpg", "assets/unused.png", "project.json"}));
    EXPECT_EQ(readFile(project / "assets" / "Lobby.jpg"), "lobby picture");

    // The same project folder with every asset sent as data: still the project's media, still refused,
    // even after an index.html turned up beside it.
    writeFile(project / "index.html", "stray page");
    // With no source inside assets/ the first reason to refuse no longer applies, so the check for
    // an earlier export has to decide. The folder has a page, but project.json carries no id that
    // could match.
    r["assets"] = Json::array({{{"fileName", "x.jpg"}, {"base64Contents", base64("x")}}});
    outcome = run(r);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("does not look like an earlier export"), std::string::npos) << outcome.error;
    EXPECT_EQ(readFile(project / "assets" / "unused.png"), "kept media");
    EXPECT_EQ(readFile(project / "index.html"), "stray page");

    // Other folders whose assets/ is not a package's: no page beside it, nested folders, or a link.
    const fs::path site = home / "website";
    writeFile(site / "assets" / "style.css", "css");
    destination = site;
    EXPECT_FALSE(run(request()).ok);
    writeFile(site / "index.html", "site");
    writeFile(site / "assets" / "fonts" / "a.woff", "font");
    EXPECT_FALSE(run(request()).ok);
    EXPECT_TRUE(fs::exists(site / "assets" / "fonts" / "a.woff"));
    const fs::path linked = home / "linked";
    fs::create_directories(linked);
    // Emptying linked/assets would delete the project's own media through the link.
    fs::create_directory_symlink(project / "assets", linked / "assets");
    destination = linked;
    EXPECT_FALSE(run(request()).ok);
    EXPECT_TRUE(fs::exists(project / "assets" / "Lobby.jpg"));

    // An earlier package whose media are this export's sources (re-exporting from the package's own copy).
    destination = home / "Desktop" / "MyTour";
    ASSERT_TRUE(run(request(Json::array({{{"fileName", "a.jpg"}, {"base64Contents", base64("a")}}}))).ok);
    // The folder is a genuine earlier export of this project, so the check for one passes; what
    // refuses it is that the source lies in the folder about to be emptied.
    outcome = run(request(Json::array({{{"fileName", "a.jpg"}, {"sourcePath", (destination / "assets" / "a.jpg").string()}}})));
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find("holds files this export copies from"), std::string::npos) << outcome.error;
    EXPECT_EQ(readFile(destination / "assets" / "a.jpg"), "a");

    // An empty assets folder anywhere is fine to reuse.
    const fs::path fresh = home / "fresh";
    fs::create_directories(fresh / "assets");
    destination = fresh;
    // There is neither page nor document here to prove an earlier export, and none is needed,
    // since an empty folder has nothing to lose.
    EXPECT_TRUE(run(request()).ok);
}

// Only an earlier export of this same project is emptied: a plain web site, another project's package
// or a package whose document copy is gone keeps its assets/. A renamed project (another document
// file name) still re-exports into its own earlier package.
TEST_F(ExportPackage, EmptiesOnlyAnEarlierExportOfThisProject) {
    const fs::path site = home / "website";
    writeFile(site / "index.html", "<h1>My site</h1>");
    writeFile(site / "assets" / "style.css", "body{}");
    writeFile(site / "assets" / "logo.png", "png");
    // Two candidates that must not count as the project's document: one with another id, and one
    // that does not parse. The second has to lead to the ordinary refusal expected below, not to a
    // JSON error.
    writeFile(site / "data.json", "{\"id\":\"project-2\"}");
    writeFile(site / "broken.json", "{ not json");
    destination = site;
    CommandOutcome outcome = run(request());
    EXPECT_EQ(outcome.error, "Filesystem error: Refusing to empty " + (site / "assets").string() +
                                 ": it does not look like an earlier export; choose an empty folder or the folder of an earlier export");
    EXPECT_EQ(listing(site), (std::set<std::string>{"assets/", "assets/logo.png", "assets/style.css", "broken.json",
                                                    "data.json", "index.html"}));
    EXPECT_EQ(readFile(site / "index.html"), "<h1>My site</h1>");

    // The request's document without an id can never be matched.
    Json anonymous = request();
    // The copy in the folder is identical to the document sent, but both lack an id. Two missing
    // ids must not be taken for equal, or any pair of documents without one would match.
    anonymous["projectContents"] = "{\"name\":\"Tour\"}";
    writeFile(site / "my-tour.json", "{\"name\":\"Tour\"}");
    EXPECT_FALSE(run(anonymous).ok);
    // A link named like the document copy, leading to a copy elsewhere, does not count either.
    fs::remove(site / "my-tour.json");
    writeFile(home / "copy.json", kDocument);
    // The linked copy holds the right id, so being a link is the only reason it is not accepted. A
    // real package contains its document as a file.
    fs::create_symlink(home / "copy.json", site / "my-tour.json");
    EXPECT_FALSE(run(request()).ok);
    EXPECT_TRUE(fs::exists(site / "assets" / "logo.png"));

    // An earlier export, also under the project's old name.
    destination = home / "Desktop" / "MyTour";
    ASSERT_TRUE(run(request(Json::array({{{"fileName", "a.jpg"}, {"base64Contents", base64("a")}}}))).ok);
    Json renamed = request(Json::array({{{"fileName", "b.jpg"}, {"base64Contents", base64("b")}}}));
    // The match goes by the id inside my-tour.json, not by file name. The new document is written
    // beside the old one, so the folder then holds both.
    renamed["projectFileName"] = "new-name.json";
    outcome = run(renamed);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(listing(destination), (std::set<std::string>{"assets/", "assets/b.jpg", "index.html", "my-tour.json",
                                                           "new-name.json"}));
    // Another project exported into the same folder is refused.
    Json other = request();
    // Sent under the usual name my-tour.json, which exists in the folder, but the documents there
    // say project-1 and this one says project-9.
    other["projectContents"] = "{\"id\":\"project-9\",\"name\":\"Other\"}";
    EXPECT_FALSE(run(other).ok);
    EXPECT_TRUE(fs::exists(destination / "assets" / "b.jpg"));
}

// No write leaves the chosen folder: links at index.html, the document copy, a plug-in folder or a
// plug-in file are replaced, never written through; a link inside assets/ or as assets/ is refused.
TEST_F(ExportPackage, WritesNeverFollowLinksOutOfTheFolder) {
    const fs::path outside = home / "outside";
    writeFile(outside / "page.html", "my own page");
    writeFile(outside / "doc.json", "my own document");
    writeFile(outside / "plugin" / "keep.js", "kept");
    writeFile(outside / "config.js", "my own config");
    fs::create_directories(destination);
    fs::create_symlink(outside / "page.html", destination / "index.html");
    fs::create_symlink(outside / "doc.json", destination / "my-tour.json");
    fs::create_symlink(outside / "plugin", destination / "ai-bot-plugin");
    writeFile(destination / "vr-sync-plugin" / "placeholder", "");
    fs::create_symlink(outside / "config.js", destination / "vr-sync-plugin" / "sync.js");
    // A link to nothing needs its own case: a check that follows links reports that no file
    // exists, yet opening the path for writing would create the target in outside.
    fs::create_symlink(outside / "dangling.js", destination / "vr-sync-plugin" / "new.js");
    // A hard link shares the file itself: it is replaced by a file of the package's own.
    writeFile(outside / "hard.txt", "shared bytes");
    // old.json is the document name this export uses. Overwriting the file in place would change
    // hard.txt too, as both names share one inode; a new file put under the name leaves the other
    // alone. No link test can detect this case.
    fs::create_hard_link(outside / "hard.txt", destination / "old.json");
    Json r = request(Json::array({{{"fileName", "a.jpg"}, {"base64Contents", base64("a")}}}));
    r["projectFileName"] = "old.json";
    r["pluginFiles"] = Json::array({{{"relativePath", "ai-bot-plugin/src/config.js"}, {"base64Contents", base64("cfg")}},
                                    {{"relativePath", "vr-sync-plugin/sync.js"}, {"base64Contents", base64("sync")}},
                                    {{"relativePath", "vr-sync-plugin/new.js"}, {"base64Contents", base64("new")}}});
    CommandOutcome outcome = run(r);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(readFile(outside / "page.html"), "my own page");
    EXPECT_EQ(readFile(outside / "doc.json"), "my own document");
    EXPECT_EQ(readFile(outside / "config.js"), "my own config");
    EXPECT_EQ(readFile(outside / "hard.txt"), "shared bytes");
    EXPECT_FALSE(fs::exists(outside / "dangling.js"));
    // Replacing the folder link must remove the link alone: keep.js is still there, and the new
    // src/config.js went into a real folder in the package.
    EXPECT_EQ(listing(outside / "plugin"), std::set<std::string>{"keep.js"});
    // my-tour.json is not in this list because this export writes its document as old.json.
    for (const char* file : {"index.html", "old.json", "ai-bot-plugin", "vr-sync-plugin/sync.js", "vr-sync-plugin/new.js"}) {
        EXPECT_FALSE(fs::is_symlink(destination / file)) << file;
    }
    EXPECT_EQ(readFile(destination / "index.html"), "<!doctype html><title>Tour</title>");
    EXPECT_EQ(readFile(destination / "old.json"), kDocument);
    EXPECT_EQ(readFile(destination / "ai-bot-plugin" / "src" / "config.js"), "cfg");
    EXPECT_EQ(readFile(destination / "vr-sync-plugin" / "sync.js"), "sync");

    // A link among the earlier package's media, or assets/ itself a link: refused, nothing emptied.
    fs::create_symlink(outside / "page.html", destination / "assets" / "linked.jpg");
    r["pluginFiles"] = Json::array();
    EXPECT_NE(run(r).error.find("does not look like an earlier export"), std::string::npos);
    EXPECT_TRUE(fs::exists(destination / "assets" / "a.jpg"));
    // Makes room for the link; on a real folder holding a link, remove_all deletes the link and
    // not the file it leads to.
    fs::remove_all(destination / "assets");
    fs::create_directory_symlink(outside / "plugin", destination / "assets");
    EXPECT_NE(run(r).error.find("does not look like an earlier export"), std::string::npos);
    EXPECT_EQ(listing(outside / "plugin"), std::set<std::string>{"keep.js"});
}

// Under a file-size limit the export and its archive fail with "File too large" instead of the signal
// ending the process.
TEST_F(ExportPackage, FileSizeLimitIsAnErrorNotASignal) {
    // Two MiB against the limit of one MiB set in the child. Both source folders are written here
    // in the parent, where the limit does not apply.
    const std::string big(2 << 20, 'b');
    writeFile(home / "Big" / "index.html", big);
    // Random bytes hardly compress, so this archive stays near two MiB and must hit the limit. The
    // fixed seed gives the same data on each run.
    std::mt19937 generator(5);
    std::string random(2 << 20, '\0');
    for (char& c : random) c = static_cast<char>(generator() & 0xFF);
    writeFile(home / "Random" / "index.html", random);
    // The limit is set in a child because lowering the hard limit cannot be undone without
    // privileges and would hold for every later test. If the signal does strike, it ends only the
    // child and the parent can report it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ ends the process. Restoring it ensures that the exporting
        // code itself has to deal with the signal, whatever an earlier test or the test runner had
        // set.
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string tooLarge = "Filesystem error: File too large (os error 27)";
        CommandOutcome outcome = run(request(Json::array({{{"fileName", "big.bin"}, {"base64Contents", base64(big)}}})));
        // The child reports by exit code: 1 for a wrong export result, 2 when the compressible
        // archive fails, 3 when the random one succeeds, 4 for a wrong error text and 0 when all
        // is as expected. _exit skips the exit handlers and destructors that belong to the
        // parent's test run.
        if (outcome.ok || outcome.error != tooLarge) _exit(1);
        try {
            zipExportFolder(home / "Big");  // text compresses far below the limit
        } catch (const StudioError&) {
            _exit(2);
        }
        try {
            zipExportFolder(home / "Random");
            _exit(3);
        } catch (const StudioError& e) {
            _exit(e.text() == tooLarge ? 0 : 4);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The status is asked for a normal exit first, since an exit code means nothing after a
    // signal; the message then names the signal.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    // The failed archive left nothing of itself; the earlier one is whole.
    std::set<std::string> names;
    // An archive is placed beside its folder under the folder's name plus ".zip", so home is where
    // both archives and any leftover would show up.
    for (const auto& entry : fs::directory_iterator(home)) names.insert(entry.path().filename().string());
    EXPECT_EQ(names.count("Big.zip"), 1u);
    EXPECT_EQ(names.count("Random.zip"), 0u);
    for (const std::string& name : names) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    EXPECT_LT(fs::file_size(home / "Big.zip"), 1u << 20);
}

TEST_F(ExportPackage, BrandingFlagDoesNotChangeThePackage) {
    writeFile(home / "media" / "p.jpg", "picture");
    // Returns nothing because ASSERT_TRUE needs a void function; a failure there leaves only the
    // lambda, and the comparisons below still run.
    auto exportInto = [&](const fs::path& folder, bool removeBranding) {
        destination = folder;
        Json r = request(Json::array({{{"fileName", "p.jpg"}, {"sourcePath", (home / "media" / "p.jpg").string()}}}));
        r["removeBranding"] = removeBranding;
        r["createZip"] = true;
        CommandOutcome outcome = run(r);
        ASSERT_TRUE(outcome.ok) << outcome.error;
    };
    // Both folders are called Tour under different parents, so the listings and the name of the
    // archive can be equal.
    exportInto(home / "one" / "Tour", true);
    exportInto(home / "two" / "Tour", false);
    EXPECT_EQ(listing(home / "one"), listing(home / "two"));
    for (const char* file : {"Tour/index.html", "Tour/my-tour.json", "Tour/assets/p.jpg", "Tour.zip"}) {
        // The archives are compared byte for byte too, so anything in them that depended on the
        // flag or on the parent folder would show here.
        EXPECT_EQ(readFile(home / "one" / file), readFile(home / "two" / file)) << file;
    }
}
