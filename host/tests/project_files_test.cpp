/*
 * Exercises the saving, loading and deleting of project files through the command table: a command
 * name and JSON arguments go in, an outcome with a value or an error text comes out, and the tests
 * then look at the disk. The simpler tests cover path rules, exact bytes, links, permissions and
 * the folders opened to the web view. Others fork a child that is limited, killed or stripped of
 * rights during a save, and the parent checks that the document is whole. Where a child's result
 * matters, it comes back as an exit code.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
    // This command takes its arguments inside "request"; the other two take "path" directly.
    CommandOutcome save(const fs::path& path, const std::string& contents) {
        return call("save_project_file", {{"request", {{"path", path.string()}, {"contents", contents}}}});
    }
    CommandOutcome load(const std::string& path) { return call("load_project_file", {{"path", path}}); }
    CommandOutcome removeSnapshot(const fs::path& path) { return call("delete_recovery_file", {{"path", path.string()}}); }

    // Sorted because a directory is listed in no particular order. Hidden names are included, so a
    // temporary file left by a save would show up.
    static std::vector<std::string> entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A document large enough that writing it takes several system calls.
std::string bigDocument(char fill) {
    // Adds 16 characters to 4194304 letters: 4194320 bytes, about four times the 1 MiB file limit
    // set in the children below. The letter tells two versions apart, and their equal length means
    // that only a full comparison can reveal a mix.
    return "{\n  \"name\": \"" + std::string(4 * 1024 * 1024, fill) + "\"\n}";
}

}  // namespace

TEST_F(ProjectFiles, SavesAndLoadsTextByteForByte) {
    // Holds two-, three- and four-byte characters, one CRLF among plain line feeds and no final
    // newline, so a step that normalises text would change it. The raw tab inside a string is not
    // valid JSON, so the save must take contents as text and not insist on a parse.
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
    // The commands run while this array is built, so both files above have to exist by then; the
    // loop only compares. "project.txt" does not exist, yet it gives the extension error and not
    // the missing-file one, so that rule is checked first.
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

    // The suffix is matched in either case, and a name with nothing in front of it counts too.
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
    // Lacks the dot before "recovery", so it is no snapshot. The file does not exist either, which
    // for a snapshot would be a success: the name is judged first.
    EXPECT_EQ(removeSnapshot(folder / "recovery.json").error, kNotSnapshot);
    EXPECT_TRUE(fs::exists(folder / "project.recovery.txt"));
}

TEST_F(ProjectFiles, LoadingAndSavingOpenTheProjectFolderToTheWebView) {
    const fs::path loaded = documents / "loaded", saved = documents / "saved";
    writeFile(loaded / "project.json", "{}");
    writeFile(loaded / "assets" / "a.png", "png");
    writeFile(saved / "assets" / "b.png", "png");
    writeFile(documents / "elsewhere" / "c.png", "png");
    // Without this the checks after the load would prove nothing, as the folder might have been
    // open from the start.
    ASSERT_FALSE(assetScope().resolve(loaded / "assets" / "a.png"));

    ASSERT_TRUE(load((loaded / "project.json").string()).ok);
    ASSERT_TRUE(save(saved / "project.json", "{}").ok);
    EXPECT_TRUE(assetScope().resolve(loaded / "assets" / "a.png"));
    EXPECT_TRUE(assetScope().resolve(saved / "assets" / "b.png"));
    EXPECT_FALSE(assetScope().resolve(documents / "elsewhere" / "c.png"));

    // A load or save that fails opens nothing: a mistyped or hostile path widens no scope.
    writeFile(documents / "broken" / "x.png", "png");
    EXPECT_FALSE(load((documents / "broken" / "project.json").string()).ok);
    writeFile(documents / "broken" / "bad.json", "\xFF not text");
    EXPECT_FALSE(load((documents / "broken" / "bad.json").string()).ok);
    fs::create_directories(documents / "blocked" / "project.json");
    writeFile(documents / "blocked" / "y.png", "png");
    EXPECT_FALSE(save(documents / "blocked" / "project.json", "{}").ok);
    // Both files exist, so a refusal comes from the scope and not from a missing file.
    EXPECT_FALSE(assetScope().resolve(documents / "broken" / "x.png"));
    EXPECT_FALSE(assetScope().resolve(documents / "blocked" / "y.png"));
}

// A save by plain rename would replace the link with a file and give it fresh permissions. Here
// the link has to survive, its target gets the new text, and the mode stays 0640.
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

    // The limit is set in a child because an ordinary process cannot raise a hard limit again, and
    // it would hold for the tests that follow.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignored, the signal no longer ends the process, and the write past the limit returns
        // EFBIG, which is 27 on Linux.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        CommandOutcome outcome = save(file, bigDocument('b'));
        // _exit skips destructors and exit handlers, so the child does not run the cleanup that
        // belongs to the parent. A failed expectation in the child would not reach the parent
        // either; the exit code does.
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

    // The waits run from 15 ms to 15 + 11 * 11 = 136 ms, so the kills hit different moments of a
    // save.
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Starts with the second version, while the first is on disk, and alternates until
            // killed; the child therefore never leaves the test body.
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
        // Loading cleared what the killed save had left beside the document.
        EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"project.json"}) << "round " << round;
    }
}

// Temporary files of killed saves go on the next load or save of that folder; one that a save in
// progress holds (here: this test, holding its lock) and look-alikes stay.
TEST_F(ProjectFiles, StaleSaveFilesAreRemovedOnLoadAndSave) {
    const fs::path folder = documents / "tour";
    const fs::path file = folder / "project.json";
    ASSERT_TRUE(save(file, "{}").ok);
    // Has the same form as the stale names, 16 hexadecimal digits between prefix and ".tmp", so
    // the lock alone keeps it. "notmine" does not fit that form.
    const std::string held = ".orbisk-save-00000000000000aa.tmp";
    const std::vector<std::string> stale = {".orbisk-save-0123456789abcdef.tmp", ".orbisk-save-fedcba9876543210.tmp"};
    const std::vector<std::string> kept = {".orbisk-save-notmine.tmp", "notes.tmp", held};
    for (const fs::path& where : {folder, documents / "other"}) {
        for (const std::string& name : stale) writeFile(where / name, bigDocument('x'));
        for (const std::string& name : kept) writeFile(where / name, "k");
    }
    int lock = ::open((folder / held).c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    // The lock belongs to this open of the file, not to the process, so a second open in the same
    // process still meets it. It must be taken before the load.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // The name fits the pattern but is a link: it stays, and so does the file it points to.
    fs::create_symlink(documents / "other" / stale[0], folder / ".orbisk-save-1111111111111111.tmp");

    ASSERT_TRUE(load(file.string()).ok);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{held, ".orbisk-save-1111111111111111.tmp",
                                                         ".orbisk-save-notmine.tmp", "notes.tmp", "project.json"}));
    EXPECT_TRUE(fs::exists(documents / "other" / stale[0]));  // the link's target is not this folder's
    ::close(lock);

    // Written directly, because a save here would already clear the stale files.
    writeFile(documents / "other" / "project.json", "{}");
    ASSERT_TRUE(save(documents / "other" / "project.json", "{\"v\":2}").ok);
    // Here nothing holds the file named like the held one: it goes too.
    EXPECT_EQ(entries(documents / "other"),
              (std::vector<std::string>{".orbisk-save-notmine.tmp", "notes.tmp", "project.json"}));
}

// Under a file-size limit a save fails with "File too large" instead of the signal ending the process.
TEST_F(ProjectFiles, FileSizeLimitIsAnErrorNotASignal) {
    const fs::path file = documents / "tour" / "project.json";
    ASSERT_TRUE(save(file, "{}").ok);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Under the default action the signal would end the process, so the error text can only
        // arrive if the save copes with the signal itself.
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit{1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        CommandOutcome outcome = save(file, bigDocument('b'));
        _exit(!outcome.ok && outcome.error == "Filesystem error: File too large (os error 27)" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not fail as expected";
    EXPECT_EQ(readFile(file), "{}");
    EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"project.json"});
}

// A folder that takes no new file while the document itself is writable: the save is refused and the
// old document stays whole (writing it in place could leave it broken). Root passes every permission
// check, so as root the save runs in a child that has become an ordinary user.
TEST_F(ProjectFiles, FolderThatTakesNoNewFileRefusesTheSave) {
    const fs::path folder = documents / "locked";
    const fs::path file = folder / "project.json";
    ASSERT_TRUE(save(file, "{\"v\":1}").ok);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
        for (const fs::path& p : {documents, folder, file}) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    }
    ::chmod(file.c_str(), 0644);
    ::chmod(folder.c_str(), 0555);
    // Mode 0555 lets the child enter the folder but make no entry in it, while 0644 leaves the
    // file writable for its owner.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user ID is given up, the right to change the group is
        // gone. Codes 2 and 3 mark a failed setup, 1 a wrong outcome.
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
        if (::access(file.c_str(), W_OK) != 0) _exit(3);
        CommandOutcome outcome = save(file, bigDocument('n'));
        const std::string expected = "Filesystem error: Cannot save " + file.string() +
                                     " safely: no new file can be made in " + folder.string() +
                                     " (Permission denied (os error 13)); the file on disk is unchanged";
        _exit(!outcome.ok && outcome.error == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::chmod(folder.c_str(), 0755);
    // Prints the raw wait status, in which the exit code is multiplied by 256: code 2 appears as
    // 512.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(readFile(file), "{\"v\":1}");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"project.json"});
}
