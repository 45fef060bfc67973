/*
 * Lists, creates and deletes project folders directly under the root that projectsRootDir returns.
 * Listing reads the project.json of each entry and skips entries where it is missing or unreadable
 * as JSON. Creating turns the project name into a slug, finds a free folder name and returns the
 * path of a document that is not written yet. Deleting works back from such a document path to its
 * folder and refuses a folder that is not an immediate child of the root.
 */
#include "projects/project_folders.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "projects/path_rules.hpp"
#include "projects/projects_root.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

constexpr const char* kDefaultProjectName = "Untitled VR Tour";

// Decodes UTF-8 by the lead byte alone and does not validate it. For the bytes C3 A9 the length is
// 2, the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
std::vector<std::uint32_t> codePoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The i + k bound stops a sequence cut off at the end of the string from being read past
        // its end.
        for (std::size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

bool isWhiteSpace(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Returns false for a file that cannot be opened or read, or that is not UTF-8; in the last case
// out has already been overwritten.
bool readText(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    out = buffer.str();
    return isValidUtf8(out);
}

// Gives 0 when the file cannot be examined. A time before 1970 also gives 0, since casting a
// negative value to unsigned would make it huge and sort the project first.
std::uint64_t modifiedSeconds(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || st.st_mtim.tv_sec < 0) return 0;
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec);
}

// Components of a path with "." left out, for comparing two spellings of one folder.
std::vector<std::string> comparableComponents(const fs::path& path) {
    // The comparison is on text alone: "/docs/./Projects/" and "/docs/Projects" give equal lists,
    // but ".." is kept and links are not resolved.
    std::vector<std::string> out;
    for (const fs::path& part : path) {
        std::string text = part.string();
        if (text == "." || text.empty()) continue;
        out.push_back(text);
    }
    return out;
}

}  // namespace

Json toJson(const ProjectSummary& s) {
    Json out = Json::object();
    out["path"] = s.path;
    out["name"] = s.name;
    out["sceneCount"] = s.sceneCount;
    out["updatedAt"] = s.updatedAt;
    return out;
}

std::vector<ProjectSummary> listProjects() {
    const fs::path root = projectsRootDir();
    std::vector<ProjectSummary> summaries;
    std::error_code ec;
    fs::directory_iterator it(root, ec), end;
    // A root that cannot be opened yields an empty list, not an error.
    if (ec) return summaries;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path file = it->path() / "project.json";
        std::string text;
        if (!readText(file, text)) continue;
        // With exceptions switched off, malformed text comes back as a discarded value, so one
        // broken document does not end the whole listing.
        Json document = Json::parse(text, nullptr, false);
        if (document.is_discarded()) continue;
        ProjectSummary summary;
        summary.path = pathText(file);
        summary.name = kDefaultProjectName;
        // Valid JSON that is not an object is still listed, with the default name and a scene
        // count of 0. The same defaults cover a missing or mistyped field.
        if (document.is_object()) {
            if (auto name = document.find("name"); name != document.end() && name->is_string()) summary.name = *name;
            if (auto scenes = document.find("scenes"); scenes != document.end() && scenes->is_array()) {
                summary.sceneCount = scenes->size();
            }
        }
        summary.updatedAt = modifiedSeconds(file);
        summaries.push_back(std::move(summary));
    }
    // Newest first. Times are whole seconds, so ties are likely, and the stable sort leaves tied
    // projects in the order the folder was read.
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const ProjectSummary& a, const ProjectSummary& b) { return a.updatedAt > b.updatedAt; });
    return summaries;
}

std::string projectSlug(const std::string& name) {
    std::vector<std::uint32_t> cps = codePoints(name);
    std::size_t first = 0, last = cps.size();
    while (first < last && isWhiteSpace(cps[first])) ++first;
    while (last > first && isWhiteSpace(cps[last - 1])) --last;
    std::string slug;
    auto appendDash = [&slug] {
        // Skipping the dash at the start and after another dash keeps the slug free of leading and
        // doubled dashes.
        if (!slug.empty() && slug.back() != '-') slug += '-';
    };
    for (std::size_t i = first; i < last; ++i) {
        std::uint32_t cp = cps[i];
        // Lower-casing first: the few non-ASCII letters whose lower case is ASCII count as ASCII.
        if (cp == 0x212A) cp = 'k';  // KELVIN SIGN
        // The combining dot is not a letter or digit, so it acts as a separator: U+0130 followed
        // by "zmir" gives "i-zmir".
        if (cp == 0x0130) {          // LATIN CAPITAL LETTER I WITH DOT ABOVE: "i" and a combining dot
            slug += 'i';
            appendDash();
            continue;
        }
        if (cp >= 'A' && cp <= 'Z') cp = cp - 'A' + 'a';
        if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) {
            slug += static_cast<char>(cp);
        } else {
            appendDash();
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug.empty() ? "untitled-vr-tour" : slug;
}

std::string createProjectFolder(const std::string& name) {
    const fs::path root = projectsRootDir();
    const std::string slug = projectSlug(name);
    fs::path folder = root / slug;
    std::error_code ec;
    // The first choice has no number, then "-2", "-3" and so on are tried. symlink_status looks at
    // the entry itself, so a link whose target is gone still counts as a taken name.
    for (int n = 2; fs::exists(fs::symlink_status(folder, ec)); ++n) folder = root / (slug + "-" + std::to_string(n));
    fs::create_directories(folder, ec);
    if (ec) throw StudioError::fromSystem(ec);
    return pathText(folder / "project.json");
}

void deleteProjectFolder(const std::string& projectFilePath) {
    const fs::path root = projectsRootDir();
    validateProjectJsonPath(projectFilePath);
    const fs::path folder = fs::path(projectFilePath).parent_path();
    const std::string last = folder.filename().string();
    // Without this check a path ending in "Projects/../project.json" would have the root as its
    // folder's parent and pass the comparison.
    const bool normalName = !last.empty() && last != "." && last != "..";
    // The parent must equal the root exactly, so the root itself, folders nested deeper and
    // folders elsewhere are refused.
    if (!normalName || comparableComponents(folder.parent_path()) != comparableComponents(root)) {
        throw StudioError::filesystem("Refusing to delete a project outside the managed Projects folder");
    }
    std::error_code ec;
    // Removes the folder with everything in it. A folder that does not exist is not an error, and
    // links are removed without following them.
    fs::remove_all(folder, ec);
    if (ec) throw StudioError::fromSystem(ec);
}

void registerProjectFolderCommands(CommandTable& table) {
    table.add({"list_projects", {}, [](const Json&) {
                   Json out = Json::array();
                   for (const ProjectSummary& s : listProjects()) out.push_back(toJson(s));
                   return out;
               }});
    table.add({"create_project_folder", {{"name", types::string()}},
               [](const Json& args) { return Json(createProjectFolder(args["name"].get<std::string>())); }});
    table.add({"delete_project_folder", {{"path", types::string()}}, [](const Json& args) {
                   deleteProjectFolder(args["path"].get<std::string>());
                   return Json(nullptr);
               }});
}

}  // namespace orbisk
