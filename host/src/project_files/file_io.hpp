#pragma once
// Whole-file reads and writes that report failures as the system words them (StudioError Filesystem).
#include <filesystem>
#include <string>
#include <string_view>

#include "core/unique_fd.hpp"

namespace orbisk {

std::string readFileBytes(const std::filesystem::path& file);

// A write past the process's file-size limit then fails with "File too large" instead of the
// signal ending the whole application. Called before writes; cheap and idempotent.
void reportFileSizeLimitAsError();

// What to do with a link where a folder is wanted.
enum class FolderLink { Refuse, Replace };

// The folder `name` inside the open folder, opened (and made when missing) without following a link
// there: a link is refused ("Refusing to write into <shownAs>: it is a link") or replaced by a new
// folder, the link's target untouched. Returns the descriptor; throws StudioError.
UniqueFd openFolderNoFollow(int parentFd, const std::string& name, const std::filesystem::path& shownAs,
                            FolderLink link);

// Creates `name` in the folder as a new regular file open for writing. Whatever was there under that
// name (a file, a link to anywhere, a hard link shared with another folder) is unlinked first, so no
// write lands outside the folder. Returns the descriptor; throws StudioError.
UniqueFd createReplacingAt(int folderFd, const std::string& name);

// Writes all bytes to the descriptor, then closes it (a failing close is reported too).
void writeAllAndClose(UniqueFd fd, std::string_view bytes);

// Replaces a file so that it is, at every moment and after any crash, either the old or the new text:
// writes a temporary file beside `target`, flushes it to the disk and renames it over `target`.
// A link at `target` is followed, so the file it leads to is the one replaced; an existing file's
// permissions are kept. On failure the old file is untouched; a folder that takes no new file is
// refused rather than the document being rewritten in place.
void replaceFileContents(const std::filesystem::path& target, std::string_view contents);

// Removes temporary files that earlier saves into `folder` left behind when they were killed.
// A save still in progress (in this or another process) holds a lock on its file and is left alone.
// Best effort: nothing is reported.
void removeStaleSaveFiles(const std::filesystem::path& folder);

}  // namespace orbisk
