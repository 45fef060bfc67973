#pragma once
// The asset access scope: the folders whose files the web view may load directly through the
// file-address scheme. It starts empty and only grows. Commands add to it on the command worker
// thread while the scheme handler reads it on the GTK main thread, so every operation is locked.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orbisk {

class AssetScope {
public:
    // Adds a folder with everything below it. The folder need not exist yet (a project saved into a
    // new folder adds it before creating it); it is resolved each time a file is looked up.
    void allow(const std::filesystem::path& folder);

    // The file's fully resolved path (every link followed) when that lies below an allowed folder,
    // itself resolved; nullopt when the file does not exist or lies outside every allowed folder.
    std::optional<std::filesystem::path> resolve(const std::filesystem::path& file) const;

    std::vector<std::filesystem::path> folders() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::filesystem::path> folders_;
};

// The one scope of this process.
AssetScope& assetScope();

// Adds the folder of a project file to the process scope; a path without a parent adds nothing.
// Never fails: a folder that cannot be named is skipped.
void allowProjectAssets(const std::string& projectFilePath);

// An open regular file inside the scope, ready to be served.
struct ScopedFile {
    int fd = -1;
    std::filesystem::path resolvedPath;
    std::uint64_t size = 0;
};

enum class ScopedOpen { Opened, NotFound, Refused };

// Opens `file` for reading when it is a regular file inside `scope`. The opened file's own path is
// checked again after opening, so a link swapped in between the check and the open is refused too.
ScopedOpen openScopedFile(const AssetScope& scope, const std::filesystem::path& file, ScopedFile& out);

}  // namespace orbisk
