// The preview commands and the browser hand-off, through the command table. The opener is a small
// script that records its arguments, started as a real process, so that no browser opens.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/command_registry.hpp"
#include "core/command_table.hpp"
#include "preview/browser_handoff.hpp"
#include "preview/handoff_settings.hpp"
#include "temp_home.hpp"

namespace fs = std::filesystem;
using namespace orbisk;
using orbisk::testing::TempHome;
using namespace std::chrono_literals;

namespace {

CommandOutcome call(const std::string& name, const Json& args = Json()) { return buildCommandTable().dispatch(name, args); }

std::string httpGet(const std::string& address, const std::string& path) {
    const std::string prefix = "http://127.0.0.1:";
    int port = std::stoi(address.substr(prefix.size()));
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return "";
    }
    std::string request = "GET " + path + " HTTP/1.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

// Children of this process that have ended but were not reaped.
int zombieChildren() {
    int count = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == ::getpid() && state == 'Z') ++count;
    }
    if (proc) ::closedir(proc);
    return count;
}

class PreviewCommands : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        record = home / "opened.txt";
        opener = home / "record-opener.sh";
        writeFile(opener, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + (home / "opening").string() + "\"\nmv \"" +
                              (home / "opening").string() + "\" \"" + record.string() + "\"\n");
        fs::permissions(opener, fs::perms::owner_all);
        setenv(settings::kBrowserOpenerVariable, opener.c_str(), 1);
    }
    void TearDown() override {
        unsetenv(settings::kBrowserOpenerVariable);
        TempHome::TearDown();
    }

    // What the opener was started with ("<argument count>|<first argument>"), once it has run.
    std::string opened(std::chrono::milliseconds limit = 5000ms) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!fs::exists(record) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
        std::string text = readFile(record);
        fs::remove(record);
        return text;
    }

    fs::path record;
    fs::path opener;
};

}  // namespace

TEST_F(PreviewCommands, PreparedFolderIsEmptyAndInTheCacheFolder) {
    const fs::path expected = home / ".cache" / "app.orbisk.studio" / "tour-preview";
    writeFile(expected / "assets" / "old.jpg", "old");
    writeFile(expected / "index.html", "old");
    CommandOutcome outcome = call("prepare_tour_preview_dir");
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value, expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_TRUE(fs::is_empty(expected));

    // A file where the cache folder should be: the folder cannot be made.
    fs::remove_all(home / ".cache");
    writeFile(home / ".cache" / "app.orbisk.studio", "not a folder");
    outcome = call("prepare_tour_preview_dir");
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.rfind("Filesystem error: ", 0), 0u) << outcome.error;
}

TEST_F(PreviewCommands, OneServerForTheProcessServingThePreviewFolder) {
    ASSERT_TRUE(call("prepare_tour_preview_dir").ok);
    const fs::path folder = home / ".cache" / "app.orbisk.studio" / "tour-preview";
    writeFile(folder / "index.html", "preview page");

    CommandOutcome first = call("start_tour_preview");
    ASSERT_TRUE(first.ok) << first.error;
    const std::string address = first.value;
    EXPECT_TRUE(address.rfind("http://127.0.0.1:", 0) == 0 && address.back() == '/') << address;
    EXPECT_NE(httpGet(address, "/").find("\r\n\r\npreview page"), std::string::npos);

    // Another home (as after a restart of the folder): the same address, the new folder.
    const fs::path otherCache = home / "other-cache";
    setenv("XDG_CACHE_HOME", otherCache.c_str(), 1);
    writeFile(otherCache / "app.orbisk.studio" / "tour-preview" / "index.html", "second preview");
    CommandOutcome second = call("start_tour_preview");
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(second.value, address);
    EXPECT_NE(httpGet(address, "/").find("\r\n\r\nsecond preview"), std::string::npos);

    // The preview address is one the hand-off accepts.
    EXPECT_TRUE(isAllowedBrowserAddress(address));
}

TEST_F(PreviewCommands, AllowList) {
    const std::string longTail(2048 - std::string("https://orbisk.app/").size(), 'a');
    const std::pair<std::string, bool> cases[] = {
        {"http://127.0.0.1:5173/", true},
        {"http://127.0.0.1:5173", true},
        {"http://127.0.0.1:5173/index.html#scene=scene-1=a.b_c-d", true},
        {"http://127.0.0.1:5173/" + std::string(5000, 'a'), true},
        {"http://127.0.0.1:/", false},
        {"http://127.0.0.1:5173/?a=b", false},
        {"http://127.0.0.1:5173@evil.example/", false},
        {"http://127.0.0.1:5173/a b", false},
        {"http://localhost:5173/", false},
        {"https://127.0.0.1:5173/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"https://tours.orbisk.app/t/abc?x=1&y=%20", true},
        {"https://orbisk.app/", true},
        {"https://www.orbisk.app/help#faq", true},
        {"https://wa.me/15551234567?text=Hi%20there", true},
        {"mailto:support@orbisk.app?subject=Help", true},
        {"mailto:support@orbisk.app", false},
        {"https://orbisk.app", false},
        {"https://orbisk.app.evil.example/", false},
        {"https://evil.example/https://orbisk.app/", false},
        {"https://orbisk.app/a b", false},
        {"https://orbisk.app/a<b", false},
        {"https://orbisk.app/a\"b", false},
        {"https://orbisk.app/a`b", false},
        {"https://orbisk.app/a{b}", false},
        {"https://orbisk.app/a|b", false},
        {"https://orbisk.app/a^b", false},
        {"https://orbisk.app/a\\b", false},
        {"https://orbisk.app/a\tb", false},
        {"https://orbisk.app/a\x7f" "b", false},
        {"https://orbisk.app/a\xC2\x85" "b", false},          // NEXT LINE, a C1 control and white space
        {"https://orbisk.app/a\xC2\xA0" "b", false},          // NO-BREAK SPACE
        {"https://orbisk.app/a\xE3\x80\x80" "b", false},      // IDEOGRAPHIC SPACE
        {"https://orbisk.app/caf\xC3\xA9", true},
        {"https://orbisk.app/" + longTail.substr(1), true},  // 2047 bytes
        {"https://orbisk.app/" + longTail, false},           // 2048 bytes
    };
    for (const auto& [address, allowed] : cases) EXPECT_EQ(isAllowedBrowserAddress(address), allowed) << address;
    // Every configured prefix is an outside address in its own right.
    for (std::string_view prefix : settings::kBrowserAddressPrefixes) EXPECT_TRUE(isAllowedBrowserAddress(std::string(prefix)));
}

TEST_F(PreviewCommands, OpensAllowedAddressesWithTheOpenerAndRefusesTheRest) {
    for (const std::string address : {"http://127.0.0.1:5173/", "mailto:support@orbisk.app?subject=Hi%20there"}) {
        CommandOutcome outcome = call("open_in_browser", Json{{"url", address}});
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_TRUE(outcome.value.is_null());
        EXPECT_EQ(opened(), "1|" + address);
    }

    for (const char* address : {"http://localhost:5173/", "file:///etc/passwd", "javascript:alert(1)",
                                "https://orbisk.app/a b", "--help"}) {
        CommandOutcome outcome = call("open_in_browser", Json{{"url", address}});
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, "Filesystem error: That address can't be opened from here") << address;
    }
    EXPECT_EQ(opened(300ms), "");  // nothing was started for them

    setenv(settings::kBrowserOpenerVariable, (home / "no-such-opener").c_str(), 1);
    CommandOutcome outcome = call("open_in_browser", Json{{"url", "https://orbisk.app/"}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Filesystem error: No such file or directory (os error 2)");

    // The openers that ran were reaped.
    auto end = std::chrono::steady_clock::now() + 3s;
    while (zombieChildren() > 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(zombieChildren(), 0);
}
