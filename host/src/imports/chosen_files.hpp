#pragma once
// The files the author handed to the window during this run: picked in the native open dialog, or
// dropped on the window. The path copy accepts only these, so a page can never have the host copy
// some other file of the user's into a project (and from there into its own view).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbisk {

void rememberChosenFile(const std::string& path);
bool wasChosenFile(const std::string& path);

// The files of one drop on the window. Each counts as handed over (the path copy accepts it). A page
// whose drop event holds the files sees only their names, sizes and times, so it asks for a path by
// those (findDroppedFile); a page whose drop event carried none (the web view gives the page a file
// manager's drag as addresses it may not read) takes the latest drop's files, once, and only shortly
// after the drop (takeLatestDrop).
struct DroppedFileEntry {
    std::string path;
    std::uint64_t sizeBytes = 0;
    std::int64_t modifiedMs = 0;
};
void rememberDrop(const std::vector<DroppedFileEntry>& files);
std::vector<DroppedFileEntry> takeLatestDrop();

// The most recently dropped file with this name and size (and, when given, a time within two
// seconds, as file systems and pages round it differently).
std::optional<std::string> findDroppedFile(const std::string& fileName, std::uint64_t sizeBytes,
                                           std::optional<std::int64_t> modifiedMs);

}  // namespace orbisk
