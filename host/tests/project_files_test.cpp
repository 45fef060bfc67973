#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/command_registry.hpp"
#include "assets/asset_scope.hpp"
#include "core/command_table.hpp"
#include "core/studio_error.hpp"
#include "project_files/project_files.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::TempHome;

namespace {

constexpr const char* kNotJson = "Project file must use a .json extension during the MVP";
constexpr const char* kNotSnapshot =
    "Filesystem error: Only recovery snapshots (*.recovery.json) can be deleted this way";

class ProjectFiles : public TempHome {
protected:
    CommandTable table = buildCommandTable();

    CommandOutcome call(const std::string& command, const Json& args) { return table.dispatch(command, args); }
    CommandOutcome save(const fs::path& path, const std::string& contents) {
        return call("save_project_file", {{"request", {{"path", path.string()}, {"contents", contents}}}});
    }
    CommandOutcome load(const std::string& path) { return call("load_project_file", {{"path", path}}); }
    CommandOutcome removeSnapshot(const fs::path& path) { return call("delete_recovery_file", {{"path", path.string()}}); }

    static std::vector<std::string> entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A document large enough that writing it takes several system calls.
std::string bigDocument(char fill) {
    return "{\n  \"name\": \"" + std::string(4 * 1024 * 1024, fill) + "\"\n}";
}

}  // namespace

TEST_F(ProjectFiles, SavesAndLoadsTextByteForByte) {
    const std::string text =
        "{\n  \"name\": \"Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\x8D\",\r\n  \"tab\": \"\t\"\n}";
    const fs::path file = documents / "new" / "nested" / "project.json";  // the folders do not exist yet

    auto saved = save(file, text);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.value.dump(), Json({{"path", file.string()}, {"contents", text}}).dump());
    EXPECT_EQ(readFile(file), text);  // no byte-order mark, no newline added

    auto loaded = load(file.string());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.value["path"], file.string());
    EXPECT_EQ(loaded.value["contents"], text);

    // Saving again replaces the document and leaves nothing else behind in the folder.
    ASSERT_TRUE(save(file, "{}").ok);
    EXPECT_EQ(readFile(file), "{}");
    EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"project.json"});
}

TEST_F(ProjectFiles, WritesExactlyTheUpperCasePathGiven) {
    const fs::path file = documents / "tour" / "Tour.JSON";
    ASSERT_TRUE(save(file, "[]").ok);
    EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"Tour.JSON"});
    EXPECT_EQ(load(file.string()).value["contents"], "[]");
}

TEST_F(ProjectFiles, RefusesBadPathsAndUnreadableFiles) {
    writeFile(documents / "bad.json", std::string("{\"name\": \"\xC3\x28\"}"));
    writeFile(documents / "blocker", "a plain file where a folder is needed");
    const std::pair<CommandOutcome, std::string> cases[] = {
        {load(""), "Project path is empty"},
        {load("  \t"), "Project path is empty"},
        {load((documents / "project.txt").string()), kNotJson},
        {save(documents / "project", "{}"), kNotJson},
        {load((documents / "missing.json").string()), "Filesystem error: No such file or directory (os error 2)"},
        {load((documents / "bad.json").string()), "Filesystem error: stream did not contain valid UTF-8"},
        {save(documents / "blocker" / "project.json", "{}"), "Filesystem error: Not a directory (os error 20)"},
    };
    for (const auto& [outcome, expected] : cases) {
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, expected);
    }
    EXPECT_FALSE(fs::exists(documents / "project"));
}

TEST_F(ProjectFiles, DeletesOnlyRecoverySnapshots) {
    const fs::path folder = documents / "tour";
    writeFile(folder / "project.json", "{}");
    writeFile(folder / "project.recovery.json", "{}");
    writeFile(folder / "PROJECT.RECOVERY.JSON", "{}");
    writeFile(folder / ".recovery.json", "{}");
    writeFile(folder / "project.recovery.txt", "{}");

    for (const char* name : {"project.recovery.json", "PROJECT.RECOVERY.JSON", ".recovery.json"}) {
        auto outcome = removeSnapshot(folder / name);
        EXPECT_TRUE(outcome.ok) << name << ": " << outcome.error;
        EXPECT_TRUE(outcome.value.is_null());
        EXPECT_FALSE(fs::exists(folder / name)) << name;
        // Already gone: still a success.
        EXPECT_TRUE(removeSnapshot(folder / name).ok) << name;
    }

    auto refused = removeSnapshot(folder / "project.json");
    EXPECT_EQ(refused.error, kNotSnapshot);
    EXPECT_EQ(readFile(folder / "project.json"), "{}");

    // The extension is checked before the snapshot name.
    EXPECT_EQ(removeSnapshot(folder / "project.recovery.txt").error, kNotJson);
    EXPECT_EQ(removeSnapshot(folder / "recovery.json").error, kNotSnapshot);
    EXPECT_TRUE(fs::exists(folder / "project.recovery.txt"));
}

// A document without a project folder keeps its snapshot in the application's data folder, and
// the ordinary snapshot commands write, read and delete it there.
TEST_F(ProjectFiles, UnsavedDocumentSnapshotLivesInTheDataFolder) {
    auto where = call("get_unsaved_recovery_path", Json::object());
    ASSERT_TRUE(where.ok) << where.error;
    const fs::path path = where.value.get<std::string>();
    EXPECT_EQ(path, home / ".local" / "share" / "app.orbisk.studio" / "recovery" / "unsaved.recovery.json");

    ASSERT_TRUE(save(path, "{\"name\":\"Draft\"}").ok);
    EXPECT_EQ(load(path.string()).value["contents"], "{\"name\":\"Draft\"}");
    EXPECT_TRUE(removeSnapshot(path).ok);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ProjectFiles, LoadingAndSavingOpenTheProjectFolderToTheWebView) {
    const fs::path loaded = documents / "loaded", saved = documents / "saved";
    writeFile(loaded / "project.json", "{}");
    writeFile(loaded / "assets" / "a.png", "png");
    writeFile(saved / "assets" / "b.png", "png");
    writeFile(documents / "elsewhere" / "c.png", "png");
    ASSERT_FALSE(assetScope().resolve(loaded / "assets" / "a.png"));

    ASSERT_TRUE(load((loaded / "project.json").string()).ok);
    ASSERT_TRUE(save(saved / "project.json", "{}").ok);
    EXPECT_TRUE(assetScope().resolve(loaded / "assets" / "a.png"));
    EXPECT_TRUE(assetScope().resolve(saved / "assets" / "b.png"));
    EXPECT_FALSE(assetScope().resolve(documents / "elsewhere" / "c.png"));

    // Even a load that fails opens the folder: the scope is widened before the file is read.
    writeFile(documents / "broken" / "x.png", "png");
    EXPECT_FALSE(load((documents / "broken" / "project.json").string()).ok);
    EXPECT_TRUE(assetScope().resolve(documents / "broken" / "x.png"));
}

TEST_F(ProjectFiles, SavingKeepsPermissionsAndWritesThroughLinks) {
    const fs::path folder = documents / "tour";
    writeFile(folder / "real.json", "old");
    ::chmod((folder / "real.json").c_str(), 0640);
    fs::create_symlink("real.json", folder / "project.json");

    ASSERT_TRUE(save(folder / "project.json", "new").ok);
    EXPECT_TRUE(fs::is_symlink(folder / "project.json"));
    EXPECT_EQ(readFile(folder / "real.json"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((folder / "real.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A write that fails part-way (here: the file size limit) leaves the previous document whole.
TEST_F(ProjectFiles, FailedSaveKeepsThePreviousDocument) {
    const fs::path file = documents / "tour" / "project.json";
    const std::string before = bigDocument('a');
    ASSERT_TRUE(save(file, before).ok);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        CommandOutcome outcome = save(file, bigDocument('b'));
        _exit(!outcome.ok && outcome.error == "Filesystem error: File too large (os error 27)" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail as expected";
    EXPECT_TRUE(readFile(file) == before);
    EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"project.json"});
}

// A process killed while saving never leaves a truncated or mixed document behind.
TEST_F(ProjectFiles, KilledSaveLeavesOneWholeVersion) {
    const fs::path file = documents / "tour" / "project.json";
    const std::string first = bigDocument('a'), second = bigDocument('b');
    ASSERT_TRUE(save(file, first).ok);

    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i) save(file, i % 2 ? first : second);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15 + 11 * round));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string onDisk = readFile(file);
        ASSERT_TRUE(onDisk == first || onDisk == second)
            << "round " << round << ": " << onDisk.size() << " bytes on disk";
        auto loaded = load(file.string());
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_FALSE(Json::parse(loaded.value["contents"].get<std::string>(), nullptr, false).is_discarded());
    }
}
