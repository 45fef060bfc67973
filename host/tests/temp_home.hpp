/*
 * Gives a test a fresh directory under /tmp and sends HOME and the XDG variables there before the
 * test body runs, then deletes the tree afterwards. A fixture that overrides SetUp or TearDown
 * must call the versions here, since `home` is empty until SetUp has run.
 */
#pragma once
// A throw-away home folder for one test: HOME and the XDG folders point into it,
// so nothing a test does touches the real home.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orbisk::testing {

class TempHome : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orbisk-home-XXXXXX";
        // mkdtemp fills in the X's in place, which is why pattern is a writable array and not a
        // pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
        documents = home / "Documents";
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights come back first, because remove_all cannot empty a folder it may not write.
        std::filesystem::permissions(home, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(home, ec);
    }

    static void writeFile(const std::filesystem::path& path, const std::string& contents) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path home;
    std::filesystem::path documents;
};

}  // namespace orbisk::testing
