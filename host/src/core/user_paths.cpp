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

fs::path homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    throw StudioError::filesystem("The home folder of the current user could not be determined");
}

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

bool isValidUtf8(const std::string& s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::string lossyUtf8(const std::string& s) {
    if (isValidUtf8(s)) return s;
    std::string out;
    std::size_t i = 0, n = s.size();
    while (i < n) {
        // Take the longest valid sequence starting here, else one replacement character.
        std::size_t taken = 0;
        for (std::size_t len = 1; len <= 4 && i + len <= n; ++len) {
            if (isValidUtf8(s.substr(i, len))) { taken = len; break; }
        }
        if (taken) { out.append(s, i, taken); i += taken; }
        else { out += "\xEF\xBF\xBD"; ++i; }
    }
    return out;
}

std::string pathText(const fs::path& path) { return lossyUtf8(path.string()); }

}  // namespace orbisk
