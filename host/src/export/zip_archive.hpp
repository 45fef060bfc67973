#pragma once
// The zip archive of a package folder, written beside it.
#include <filesystem>
#include <string>

namespace orbisk {

// "<parent>/<folder name>.zip", or "<parent>/tour.zip" when the folder name is not valid UTF-8.
std::filesystem::path archivePathFor(const std::filesystem::path& packageFolder);

// Archives every regular file under the folder, and links to regular files inside it (Deflate at
// level 6, parts that do not compress as stored Deflate blocks; 1980-01-01 dates, mode 100644;
// depth-first order with sorted names) and returns the archive path as text.
// Files are compressed in parallel on `threads` threads (0: every core this process may use);
// the archive's bytes do not depend on the thread count. Throws StudioError (Filesystem), also for
// a file whose name would unpack outside the archive's folder.
std::string zipExportFolder(const std::filesystem::path& packageFolder, unsigned threads = 0);

}  // namespace orbisk
