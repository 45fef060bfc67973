/*
 * Checks which project paths are accepted, how a title becomes a folder name, and how the projects
 * folder is found, listed, added to and deleted from. The rules on plain text need no files; the
 * folder tests build a documents tree in a temporary home and compare it with what the functions
 * return or leave on disk. Errors arrive as exceptions and are compared by their text.
 */
#include <sys/stat.h>
#include <utime.h>

#include "core/studio_error.hpp"
#include "projects/path_rules.hpp"
#include "projects/project_folders.hpp"
#include "projects/projects_root.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::TempHome;

namespace {

// An empty result means that no error was thrown, so comparing with a message also proves the
// throw. Exceptions of other types pass through and fail the test.
std::string errorText(const std::function<void()>& run) {
    try {
        run();
    } catch (const StudioError& e) {
        return e.text();
    }
    return "";
}

// Sets access and modification time alike. ASSERT returns from this helper only: a failure is
// recorded, but the calling test goes on.
void setModified(const fs::path& file, time_t seconds) {
    utimbuf times{seconds, seconds};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
}

}  // namespace

TEST(ProjectPathRule, AcceptsJsonInAnyCaseAndRejectsOthers) {
    for (const char* ok : {"a/b.JSON", "a/b.recovery.json", "b.Json", "/x/y/project.json"}) {
        EXPECT_EQ(validateProjectJsonPath(ok), ok) << ok;
    }
    // Only the last path component counts, so "a/b.json/x" has no extension; neither has
    // "a/.json", whose one dot is at the start.
    for (const char* bad : {"a/b.json5", "a/.json", "a/b", "a/b.", "a/..", "a/b.json/x"}) {
        EXPECT_EQ(errorText([&] { validateProjectJsonPath(bad); }),
                  "Project file must use a .json extension during the MVP")
            << bad;
    }
    // Blanks outside ASCII count too: the last is the ideographic space, U+3000.
    for (const char* blank : {"", "   ", "\t\n", "\xE3\x80\x80"}) {
        EXPECT_EQ(errorText([&] { validateProjectJsonPath(blank); }), "Project path is empty");
    }
    // Not trimmed: surrounding blanks make the extension "json " which is not json.
    EXPECT_FALSE(errorText([] { validateProjectJsonPath("a/b.json "); }).empty());
}

TEST(ProjectPathRule, ProjectRootIsTheParent) {
    EXPECT_EQ(projectRootFromProjectFile("/p/tour/project.json"), "/p/tour");
    EXPECT_EQ(projectRootFromProjectFile("project.json"), "");
    EXPECT_EQ(errorText([] { projectRootFromProjectFile("/p/tour/project.txt"); }),
              "Project file must use a .json extension during the MVP");
}

TEST(ProjectSlug, FollowsTheNamingRule) {
    // ASCII letters and digits are kept in lower case, and a run of anything else becomes one
    // hyphen, with none at either end. In the second case two accented letters, the blanks and a
    // hyphen form one such run between "caf" and "bahn". If nothing remains, the default name is
    // used.
    const std::pair<const char*, const char*> cases[] = {
        {"My Tour!", "my-tour"},
        {"  Caf\xC3\xA9  \xC3\x9C-Bahn ", "caf-bahn"},
        {"***", "untitled-vr-tour"},
        {"", "untitled-vr-tour"},
        {"Lobby 2", "lobby-2"},
        {"--a--b--", "a-b"},
        {"\xE2\x84\xAA" "elvin", "kelvin"},  // KELVIN SIGN lower-cases to ASCII k
    };
    for (const auto& [name, slug] : cases) EXPECT_EQ(projectSlug(name), slug) << name;
}

class ProjectFolders : public TempHome {
protected:
    fs::path root() { return documents / "Orbisk Studio" / "Projects"; }
};

TEST_F(ProjectFolders, RootIsCreatedAndLegacyFolderMovedOnce) {
    // Must come before the call and without the current folder: once that exists, the old one is
    // left alone.
    writeFile(documents / "Lumora" / "Projects" / "old" / "project.json", "{}");
    EXPECT_EQ(projectsRootDir(), root());
    EXPECT_FALSE(fs::exists(documents / "Lumora"));
    EXPECT_TRUE(fs::exists(root() / "old" / "project.json"));
}

TEST_F(ProjectFolders, LegacyWithoutProjectsGetsProjectsCreated) {
    fs::create_directories(documents / "Lumora" / "other");
    EXPECT_EQ(projectsRootDir(), root());
    EXPECT_TRUE(fs::is_directory(documents / "Orbisk Studio" / "other"));
    EXPECT_TRUE(fs::is_directory(root()));
}

TEST_F(ProjectFolders, LegacyLeftAloneWhenCurrentExists) {
    writeFile(documents / "Lumora" / "keep.txt", "x");
    fs::create_directories(documents / "Orbisk Studio");
    projectsRootDir();
    EXPECT_TRUE(fs::exists(documents / "Lumora" / "keep.txt"));
}

TEST_F(ProjectFolders, DocumentsFolderFromUserDirs) {
    writeFile(home / ".config" / "user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    EXPECT_EQ(projectsRootDir(), home / "Papers" / "Orbisk Studio" / "Projects");
}

TEST_F(ProjectFolders, RootThatCannotBeCreatedIsAFilesystemError) {
    writeFile(documents / "Orbisk Studio", "a file where the folder should be");
    std::string text = errorText([] { projectsRootDir(); });
    EXPECT_EQ(text.rfind("Filesystem error: ", 0), 0u) << text;
    EXPECT_NE(text.find("(os error "), std::string::npos) << text;
}

TEST_F(ProjectFolders, ListingReadsNameAndScenesAndSkipsBrokenFolders) {
    EXPECT_TRUE(listProjects().empty());
    // The folders a, b and c lack usable fields but hold valid JSON, so they are listed with
    // defaults. Cut-off JSON in d, bytes in e that are not UTF-8, a plain file and an empty folder
    // are passed over, which leaves four.
    writeFile(root() / "a" / "project.json", R"({"scenes":[1,2]})");
    writeFile(root() / "b" / "project.json", R"({"name":42,"scenes":{}})");
    writeFile(root() / "c" / "project.json", R"([])");
    writeFile(root() / "d" / "project.json", R"({"name":"Broken)");
    writeFile(root() / "e" / "project.json", "\xFF\xFE{}");
    writeFile(root() / "f" / "project.json", R"({"name":"Named","scenes":[{}]})");
    writeFile(root() / "plain-file", "{}");
    fs::create_directories(root() / "empty-folder");

    std::map<std::string, ProjectSummary> byFolder;
    for (const ProjectSummary& s : listProjects()) byFolder[fs::path(s.path).parent_path().filename()] = s;
    ASSERT_EQ(byFolder.size(), 4u);
    EXPECT_EQ(byFolder["a"].name, "Untitled VR Tour");
    EXPECT_EQ(byFolder["a"].sceneCount, 2u);
    EXPECT_EQ(byFolder["b"].name, "Untitled VR Tour");
    EXPECT_EQ(byFolder["b"].sceneCount, 0u);
    EXPECT_EQ(byFolder["c"].sceneCount, 0u);
    EXPECT_EQ(byFolder["f"].name, "Named");
    EXPECT_EQ(byFolder["f"].path, (root() / "f" / "project.json").string());
    // The keys are collected in their stored order, so this fixes the order of the fields as well.
    std::vector<std::string> keys;
    const Json summary = toJson(byFolder["f"]);
    for (const auto& item : summary.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "name", "sceneCount", "updatedAt"}));
}

TEST_F(ProjectFolders, ListingIsNewestFirstAndStableForEqualTimes) {
    for (const char* name : {"one", "two", "three"}) writeFile(root() / name / "project.json", "{}");
    // Set after the writes, since writing a file renews its time.
    setModified(root() / "one" / "project.json", 1000);
    setModified(root() / "two" / "project.json", 1000);
    setModified(root() / "three" / "project.json", 2000);
    std::vector<std::string> listingOrder;
    // Equal times keep the order of the directory listing. That order is unspecified, so it is
    // read here instead of assumed.
    for (const auto& entry : fs::directory_iterator(root())) {
        if (entry.path().filename() != "three") listingOrder.push_back(entry.path().filename());
    }
    auto list = listProjects();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(fs::path(list[0].path).parent_path().filename(), "three");
    EXPECT_EQ(list[0].updatedAt, 2000u);
    EXPECT_EQ(fs::path(list[1].path).parent_path().filename(), listingOrder[0]);
    EXPECT_EQ(fs::path(list[2].path).parent_path().filename(), listingOrder[1]);
}

TEST_F(ProjectFolders, CreateNumbersTakenNames) {
    fs::create_directories(root() / "tour");
    fs::create_directories(root() / "tour-2");
    // "tour" and "tour-2" are taken, so the number goes to 3. Numbering starts at 2, as "lobby-2"
    // shows below, where a plain file takes the name.
    std::string path = createProjectFolder("Tour");
    EXPECT_EQ(path, (root() / "tour-3" / "project.json").string());
    EXPECT_TRUE(fs::is_directory(root() / "tour-3"));
    EXPECT_FALSE(fs::exists(path));

    writeFile(root() / "lobby", "a plain file");
    EXPECT_EQ(createProjectFolder("Lobby"), (root() / "lobby-2" / "project.json").string());
}

TEST_F(ProjectFolders, DeleteOnlyDirectChildrenOfTheRoot) {
    writeFile(root() / "tour" / "project.json", "{}");
    writeFile(root() / "tour" / "sub" / "project.json", "{}");
    const std::string refused = "Filesystem error: Refusing to delete a project outside the managed Projects folder";
    const std::string r = root().string();
    // A project too deep, one that leads to the root itself and one elsewhere are refused. So is a
    // path with "..", even where it would lead back to the real folder.
    for (const std::string& path : {r + "/tour/sub/project.json", r + "/tour/../project.json", r + "/tour/./project.json",
                                    r + "/../Projects/tour/project.json", r + "/project.json",
                                    (home / "elsewhere" / "project.json").string()}) {
        if (path == r + "/tour/./project.json") continue;  // "." is ignored: this one names the folder "."
        EXPECT_EQ(errorText([&] { deleteProjectFolder(path); }), refused) << path;
    }
    EXPECT_EQ(errorText([&] { deleteProjectFolder(r + "/tour/."); }), "Project file must use a .json extension during the MVP");
    EXPECT_EQ(errorText([&] { deleteProjectFolder("  "); }), "Project path is empty");
    EXPECT_TRUE(fs::exists(root() / "tour" / "sub" / "project.json"));

    // The path names a file that does not exist: the folder around it is what is deleted, with its
    // subfolders.
    deleteProjectFolder(r + "/./tour/other.json");
    EXPECT_FALSE(fs::exists(root() / "tour"));
    EXPECT_TRUE(fs::is_directory(root()));
}
