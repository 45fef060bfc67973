/*
 * Checks the text of project file paths without looking at the disk. A blank path is reported
 * first, then a last component without a json extension. The project root lookup runs the same
 * check before it takes the parent folder.
 */
#include "projects/path_rules.hpp"

#include <filesystem>

#include "core/studio_error.hpp"
#include "core/text.hpp"

namespace orbisk {
namespace {

// Unicode white space (the White_Space property), as UTF-8 sequences.
bool isBlank(const std::string& s) {
    static const char* const kSpaces[] = {
        "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
        "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
        "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    // An empty string never enters the loop and so counts as blank.
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || (c >= '\t' && c <= '\r')) { ++i; continue; }
        bool matched = false;
        for (const char* space : kSpaces) {
            std::string_view sv(space);
            // The whole byte sequence must match, so i moves past a complete character and not
            // into the middle of one.
            if (s.compare(i, sv.size(), sv) == 0) { i += sv.size(); matched = true; break; }
        }
        if (!matched) return false;
    }
    return true;
}

bool equalsIgnoringAsciiCase(const std::string& a, const char* b) {
    std::string_view bv(b);
    if (a.size() != bv.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = bv[i];
        // Only the first argument is folded, so b must be given in lower case.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string validateProjectJsonPath(const std::string& path) {
    if (isBlank(path)) throw StudioError::emptyPath();
    // The last component's text after its last dot; a name whose only dot leads has none.
    std::filesystem::path p(path);
    std::string name = p.filename().string();
    auto dot = name.rfind('.');
    // For "tour.v2.JSON" the last dot is at 7 and the extension is "JSON", which is accepted. For
    // ".json" the dot is at 0, so the name has no extension and is refused.
    bool hasExtension = dot != std::string::npos && dot != 0 && name != "..";
    if (!hasExtension) throw StudioError::notJson();
    std::string extension = name.substr(dot + 1);
    if (!isValidUtf8(extension) || !equalsIgnoringAsciiCase(extension, "json")) throw StudioError::notJson();
    return path;
}

std::string projectRootFromProjectFile(const std::string& path) {
    validateProjectJsonPath(path);
    std::filesystem::path p(path);
    if (!p.has_filename()) return ".";
    return p.parent_path().string();
}

}  // namespace orbisk
