/*
 * Resolves per-user folders from the environment, the password database and the XDG settings file.
 * Both public functions start from homeDir(), whose result anchors their fallbacks, so either
 * throws when no home is found. Nothing is cached, created or checked for existence.
 */
#include "core/user_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "core/app_identity.hpp"
#include "core/studio_error.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// An empty HOME counts as unset and falls through to the password entry.
fs::path homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    throw StudioError::filesystem("The home folder of the current user could not be determined");
}

// A relative value is ignored like a missing one, so the result never depends on the working
// directory through the variable.
fs::path envDir(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    if (value && *value == '/') return value;
    return fallback;
}

// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs, the way xdg-user-dirs writes it:
// XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path in quotes.
std::optional<fs::path> userDirsDocuments(const fs::path& home) {
    std::ifstream in(envDir("XDG_CONFIG_HOME", home / ".config") / "user-dirs.dirs");
    std::string line;
    // A missing file ends the loop at once; otherwise the first usable line wins.
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"') continue;
        auto close = value.find('"', 1);
        if (close == std::string::npos) continue;
        value = value.substr(1, close - 1);
        if (value.rfind("$HOME", 0) == 0) {
            std::string rest = value.substr(5);
            // "$HOME/Docs" leaves "/Docs"; its slash is dropped because joining an absolute path
            // would discard home.
            if (!rest.empty() && rest != "/" && rest.front() == '/') return home / rest.substr(1);
            continue;  // "$HOME" itself means the folder is disabled
        }
        if (!value.empty() && value.front() == '/') return fs::path(value);
    }
    return std::nullopt;
}

}  // namespace

fs::path documentsDir() {
    fs::path home = homeDir();
    if (auto fromUserDirs = userDirsDocuments(home)) return *fromUserDirs;
    return home / "Documents";
}

fs::path cacheDir() { return envDir("XDG_CACHE_HOME", homeDir() / ".cache") / identity::kApplicationId; }

}  // namespace orbisk
