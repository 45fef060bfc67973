/*
 * Keeps a process-wide record of the paths handed over, with one mutex around every access. A drop
 * lands in three places at once: the set that wasChosenFile checks, the bounded history that
 * findDroppedFile searches, and the latest list that takeLatestDrop hands out. A path from
 * rememberChosenFile enters only the set, so the two drop queries do not find it.
 */
#include "imports/chosen_files.hpp"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>

namespace orbisk {
namespace {

// Enough for any drop an author makes; the oldest are forgotten first.
constexpr std::size_t kDropsKept = 512;
// A page asks right after its drop event; a later question is about some other drag.
constexpr auto kLatestDropLifetime = std::chrono::seconds(30);

struct Registry {
    std::mutex mutex;
    std::set<std::string> chosen;
    std::deque<DroppedFileEntry> dropped;
    std::vector<DroppedFileEntry> latest;
    std::chrono::steady_clock::time_point latestAt{};
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

void rememberChosenFile(const std::string& path) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    r.chosen.insert(path);
}

bool wasChosenFile(const std::string& path) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    return r.chosen.count(path) > 0;
}


std::optional<std::string> findDroppedFile(const std::string& fileName, std::uint64_t sizeBytes,
                                           std::optional<std::int64_t> modifiedMs) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    // Newest first, so of two dropped files with the same name and size the later one wins.
    for (auto it = r.dropped.rbegin(); it != r.dropped.rend(); ++it) {
        if (it->sizeBytes != sizeBytes) continue;
        if (std::filesystem::path(it->path).filename().string() != fileName) continue;
        // A difference of exactly 2000 ms still matches, 2001 does not; without a time, name and
        // size decide.
        if (modifiedMs && std::llabs(*modifiedMs - it->modifiedMs) > 2000) continue;
        return it->path;
    }
    return std::nullopt;
}

void rememberDrop(const std::vector<DroppedFileEntry>& files) {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    for (const DroppedFileEntry& file : files) {
        r.chosen.insert(file.path);
        r.dropped.push_back(file);
        // Trims only the history: a path pushed out by a 513th entry stays in chosen and can still
        // be imported.
        if (r.dropped.size() > kDropsKept) r.dropped.pop_front();
    }
    r.latest = files;
    r.latestAt = std::chrono::steady_clock::now();
}

std::vector<DroppedFileEntry> takeLatestDrop() {
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    std::vector<DroppedFileEntry> files;
    if (std::chrono::steady_clock::now() - r.latestAt <= kLatestDropLifetime) files.swap(r.latest);
    // Drops a list that is too old as well, not only one just handed out.
    r.latest.clear();
    return files;
}

}  // namespace orbisk
