/*
 * Trims the path, refuses absolute forms, then checks each '/'-separated part, so an accepted path
 * has no step that leads upward.
 */
#include "core/relative_path.hpp"

#include "core/studio_error.hpp"

namespace orbisk {

std::string validateExportRelativePath(const std::string& path) {
    const std::string trimmed = trimWhiteSpace(path);
    auto unsafe = [&path] { return StudioError::invalidAsset("Unsafe relative path in export package: " + path); };
    // Tested after trimming, so leading blanks cannot hide a slash. The colon rules out drive
    // prefixes such as "C:".
    if (trimmed.empty() || trimmed.front() == '/' || trimmed.front() == '\\' ||
        trimmed.find(':') != std::string::npos) {
        throw unsafe();
    }
    std::size_t start = 0;
    while (true) {
        std::size_t slash = trimmed.find('/', start);
        std::string_view part = std::string_view(trimmed).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part comes from a doubled or a trailing slash: both "a//b" and "a/" are
        // refused.
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) throw unsafe();
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return trimmed;
}

}  // namespace orbisk
