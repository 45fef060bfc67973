/*
 * Turns a JSON request into JPEG files in a newly made folder and a JSON answer giving their
 * paths, sizes and inline thumbnails. Both making commands take the same path: the request becomes
 * a list of plain structs, a folder is made and remembered, a small pool handles one item per
 * index, and the results are gathered in request order. A standard exception in one item becomes
 * that entry's `error`, so the others still finish, while a bad request or a cancellation ends the
 * whole command. The set of remembered folders is shared by all commands under a mutex, and a
 * folder has to be in it before it can be removed.
 */
#include "pictures/picture_commands.hpp"

#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/base64.hpp"
#include "core/relative_path.hpp"
#include "core/studio_error.hpp"
#include "pictures/picture_work.hpp"
#include "pictures/placeholder_room.hpp"
#include "project_files/file_io.hpp"
#include "projects/path_rules.hpp"

namespace orbisk {
namespace fs = std::filesystem;

namespace {

// Guards `madeFolders`, since commands may make and discard folders from different threads. It
// isn't recursive, so it must not be held when calling `discardPanoramaPictures`.
std::mutex madeMutex;
std::set<std::string> madeFolders;

// Compares whole path components, not characters: with root /a/proj, the file /a/proj2/x.jpg fails
// because "proj2" differs from "proj", though a string prefix test would accept it. Both paths
// must already be resolved, as ".." and links are not interpreted here.
bool isInside(const fs::path& file, const fs::path& root) {
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (f == file.end() || *f != *r) return false;
    }
    // The root itself doesn't count as inside; at least one component must follow it.
    return f != file.end();
}

struct Job {
    std::string relativePath;
    // The resolved path that passed the inside check; this one is opened, while `relativePath`
    // serves for the answer and messages.
    fs::path file;
    // 0 means the caller gave no size, and the number of bytes read is used instead.
    std::uint64_t sizeBytes = 0;
    double yaw = 0, pitch = 0;
    bool variants = true, thumbnail = true;
};

// Encodes first, so a failed encoding leaves no file behind. The file is then created by name
// relative to an open descriptor of the folder, which `held` closes on every way out.
Json version(const fs::path& folder, const std::string& name, const RgbPicture& picture, int quality) {
    const std::string bytes = encodeJpeg(picture, quality);
    const fs::path path = folder / name;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) throw StudioError::fromErrno(errno);
    const UniqueFd held(folderFd);
    writeAllAndClose(createReplacingAt(held.get(), name), bytes);
    return {{"path", path.string()}, {"width", picture.width}, {"height", picture.height}, {"sizeBytes", bytes.size()}};
}

// Runs on a pool thread, where an escaping exception would end the process, so standard exceptions
// end up in `error`. Fields set before the failure stay in the entry, so a reader must look at
// `error` first.
Json runJob(const Job& job, std::size_t index, const fs::path& folder) {
    Json out = Json::object();
    out["relativePath"] = job.relativePath;
    try {
        const std::string bytes = readFileBytes(job.file);
        const JpegHeader header = readJpegHeader(bytes);
        if (header.width <= 0 || header.height <= 0) throw std::runtime_error("Could not decode image: empty picture");
        // This size feeds the plan as well as the answer, so a size given by the caller also
        // influences which versions are made.
        const std::uint64_t byteSize = job.sizeBytes ? job.sizeBytes : bytes.size();
        const VariantPlan plan = job.variants ? variantPlan(header.width, byteSize) : VariantPlan{};
        // The smallest decode every output can be drawn from without enlarging.
        int need = job.thumbnail ? static_cast<int>(std::ceil(kThumbnailWidth * 360.0 / 100.0)) : 1;
        // The thumbnail spans 100 of 360 degrees, so 320 pixels across it need a panorama 320 *
        // 360 / 100 = 1152 wide. Only the first planned version is compared, which relies on full
        // being at least as wide as light, and light as preview.
        if (plan.full) need = std::max(need, *plan.full);
        else if (plan.light) need = std::max(need, *plan.light);
        else if (plan.preview) need = std::max(need, *plan.preview);
        // For a thumbnail alone from an 8192-wide photo, `need` is 1152: a scale of 1/8 gives
        // 1024, too narrow, so 2/8 is decoded at 2048. The `min` keeps the request within the
        // width of a small original.
        RgbPicture picture = decodeJpeg(bytes, std::min(need, header.width));
        out["width"] = header.width;
        out["height"] = header.height;
        out["sizeBytes"] = byteSize;
        const std::string stem = std::to_string(index);
        // Uses the original's proportions, not those of the decoded picture, whose sides may have
        // been rounded when scaled.
        auto height = [&](int width) { return proportionalHeight(header.width, header.height, width); };
        if (plan.full) {
            out["full"] = version(folder, stem + "-full.jpg", resized(picture, *plan.full, height(*plan.full)), kFullQuality);
        }
        // Kept after it is written because the preview is drawn from it when there is one, which
        // means averaging fewer pixels than from `picture`.
        std::optional<RgbPicture> light;
        if (plan.light) {
            light = resized(picture, *plan.light, height(*plan.light));
            out["light"] = version(folder, stem + "-light.jpg", *light, kLightQuality);
        }
        if (plan.preview) {
            const RgbPicture& from = light ? *light : picture;
            out["preview"] = version(folder, stem + "-preview.jpg", resized(from, *plan.preview, height(*plan.preview)), kPreviewQuality);
        }
        // Frees the light pixels before the thumbnail is made; at 4096 x 2048 they take about 25
        // MB, for each worker.
        light.reset();
        if (job.thumbnail) {
            out["thumbnail"] = "data:image/jpeg;base64," + encodeBase64(encodeJpeg(panoramaThumbnail(picture, job.yaw, job.pitch), kThumbnailQuality));
        }
    } catch (const std::bad_alloc&) {
        out["error"] = "Not enough memory for the picture " + job.relativePath;
    } catch (const std::exception& e) {
        out["error"] = std::string(e.what()) + " (" + job.relativePath + ")";
    }
    return out;
}

struct Room {
    std::string name, category;
    double yaw = 0, pitch = 0;
    bool variants = true, thumbnail = true;
};

// The drawn room is itself the widest version, so its path and size sit at the top level of the
// entry and only light and preview are taken from the plan. Unlike `runJob`, a failure replaces
// the whole entry, leaving nothing but `error`.
Json drawRoom(const Room& room, std::size_t index, const fs::path& folder) {
    Json out = Json::object();
    try {
        const RgbPicture picture = drawPlaceholderRoom(room.name, room.category);
        const std::string stem = std::to_string(index) + "-room";
        // Assigns the whole object, so it must come before `light`, `preview` and `thumbnail` are
        // added; the plan below also reads `sizeBytes` from it.
        out = version(folder, stem + ".jpg", picture, kPlaceholderQuality);
        // The lighter versions a panorama of this size and weight gets, as for a photo.
        const VariantPlan plan = room.variants ? variantPlan(picture.width, out["sizeBytes"].get<std::uint64_t>()) : VariantPlan{};
        auto height = [&](int width) { return proportionalHeight(picture.width, picture.height, width); };
        std::optional<RgbPicture> light;
        if (plan.light) {
            light = resized(picture, *plan.light, height(*plan.light));
            out["light"] = version(folder, stem + "-light.jpg", *light, kLightQuality);
        }
        if (plan.preview) {
            out["preview"] = version(folder, stem + "-preview.jpg", resized(light ? *light : picture, *plan.preview, height(*plan.preview)),
                                     kPreviewQuality);
        }
        if (room.thumbnail) {
            out["thumbnail"] = "data:image/jpeg;base64," + encodeBase64(encodeJpeg(panoramaThumbnail(picture, room.yaw, room.pitch), kThumbnailQuality));
        }
    } catch (const std::bad_alloc&) {
        out = {{"error", "Not enough memory for the stand-in room of " + room.name}};
    } catch (const std::exception& e) {
        out = {{"error", std::string(e.what())}};
    }
    return out;
}

// A fresh private folder (0700) for one command's pictures, which only discardPanoramaPictures removes.
fs::path makeOutputFolder(const PanoramaPicturesOptions& options) {
    const fs::path base = options.outputRoot.empty() ? fs::temp_directory_path() : fs::path(options.outputRoot);
    std::string templ = (base / "orbisk-pictures-XXXXXX").string();
    // `mkdtemp` writes the chosen name over the X's in place, so from here on `templ` is the real
    // path.
    if (!::mkdtemp(templ.data())) throw StudioError::fromErrno(errno);
    std::lock_guard lock(madeMutex);
    // Discarding looks for exactly this string, so `outputDir` must be handed back unchanged.
    madeFolders.insert(templ);
    return templ;
}

// Runs item(0..count-1) on a small pool with progress per item; cancelling removes the folder.
template <typename Item>
std::vector<Json> runAll(std::size_t count, const PanoramaPicturesOptions& options, CommandContext& context, const fs::path& folder,
                         const Item& item) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned wanted = options.parallel ? options.parallel : std::min(cores, 8u);
    // No more workers than items, but at least one: with 16 cores, `parallel` 0 and 3 pictures,
    // `wanted` is 8 and `workers` 3.
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(wanted, std::max<std::size_t>(count, 1)));
    // Sized before the threads start and never resized, so each worker can write its own slot
    // without a lock.
    std::vector<Json> results(count);
    std::atomic<std::size_t> next{0}, done{0};
    context.progress(0, count, "pictures");
    auto work = [&] {
        for (;;) {
            // Checked only between items, so a picture already under way is finished before the
            // worker stops.
            if (context.cancelled()) return;
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            results[i] = item(i);
            // Several threads report here, so the counts may arrive out of order.
            context.progress(done.fetch_add(1) + 1, count, "pictures");
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread is a worker too.
    for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    // Waits until the pool is joined, so no worker is still writing into the folder being removed.
    // A cancellation noticed after the last item discards the results as well.
    if (context.cancelled()) {
        discardPanoramaPictures(folder.string());
        throw CommandCancelled();
    }
    return results;
}

}  // namespace

Json makePanoramaPictures(const Json& request, CommandContext& context, const PanoramaPicturesOptions& options) {
    const std::string projectPath = validateProjectJsonPath(request.at("projectPath").get<std::string>());
    std::error_code error;
    // Resolved through links, so that it can be compared component by component with the resolved
    // picture paths.
    const fs::path root = fs::canonical(projectRootFromProjectFile(projectPath), error);
    if (error) throw StudioError::filesystem("Project folder not found: " + projectRootFromProjectFile(projectPath));

    // Every path is checked before any work: plain names below the project folder, and the file they
    // lead to (links followed) still inside it.
    std::vector<Job> jobs;
    for (const Json& picture : request.at("pictures")) {
        Job job;
        job.relativePath = validateExportRelativePath(picture.at("relativePath").get<std::string>());
        // Accepts a path whose last parts don't exist, so passing this check doesn't prove that
        // the picture is there.
        const fs::path file = fs::weakly_canonical(root / job.relativePath, error);
        if (error || !isInside(file, root)) {
            throw StudioError::invalidAsset("Refusing a picture outside the project folder: " + job.relativePath);
        }
        job.file = file;
        job.sizeBytes = picture.value("sizeBytes", std::uint64_t{0});
        job.yaw = picture.value("yaw", 0.0);
        job.pitch = picture.value("pitch", 0.0);
        job.variants = picture.value("variants", true);
        job.thumbnail = picture.value("thumbnail", true);
        jobs.push_back(std::move(job));
    }

    // Made only once every path has passed, so a refused request leaves no folder behind.
    const fs::path folder = makeOutputFolder(options);
    std::vector<Json> results = runAll(jobs.size(), options, context, folder,
                                       [&](std::size_t i) { return runJob(jobs[i], i, folder); });
    Json out = Json::object();
    out["outputDir"] = folder.string();
    out["pictures"] = Json::array();
    for (Json& r : results) out["pictures"].push_back(std::move(r));
    return out;
}

Json makePlaceholderPanoramas(const Json& request, CommandContext& context, const PanoramaPicturesOptions& options) {
    std::vector<Room> rooms;
    for (const Json& room : request.at("rooms")) {
        rooms.push_back({room.value("name", std::string()), room.value("category", std::string()), room.value("yaw", 0.0),
                         room.value("pitch", 0.0), room.value("variants", true), room.value("thumbnail", true)});
    }
    const fs::path folder = makeOutputFolder(options);
    std::vector<Json> results = runAll(rooms.size(), options, context, folder,
                                       [&](std::size_t i) { return drawRoom(rooms[i], i, folder); });
    Json out = Json::object();
    out["outputDir"] = folder.string();
    out["rooms"] = Json::array();
    for (Json& r : results) out["rooms"].push_back(std::move(r));
    return out;
}

// The name is taken out under the lock, so of two calls for one folder only the first goes on and
// the second is refused. The slow removal runs after the lock is released, without holding up
// other commands.
void discardPanoramaPictures(const std::string& outputDir) {
    {
        std::lock_guard lock(madeMutex);
        if (!madeFolders.erase(outputDir)) throw StudioError::invalidAsset("Not a picture folder of this session: " + outputDir);
    }
    std::error_code ignored;
    fs::remove_all(outputDir, ignored);
}

// The defaults declared here repeat those in the `value` calls of the two making functions, which
// also serve direct callers; change both together. Commands run with default options, so their
// folders go into the system's temporary folder.
void registerPictureCommands(CommandTable& table) {
    using namespace types;
    auto picture = record("PanoramaPicture", {field("relativePath", string()), fieldWithDefault("sizeBytes", unsignedInteger(), 0),
                                              fieldWithDefault("yaw", number(), 0.0), fieldWithDefault("pitch", number(), 0.0),
                                              fieldWithDefault("variants", boolean(), true),
                                              fieldWithDefault("thumbnail", boolean(), true)});
    auto request = record("PanoramaPicturesRequest", {field("projectPath", string()), field("pictures", arrayOf(picture))});
    auto folder = record("PanoramaPicturesFolder", {field("outputDir", string())});
    table.add({"make_panorama_pictures", {{"request", request}},
               [](const Json& args, CommandContext& context) { return makePanoramaPictures(args["request"], context); }});
    auto room = record("PlaceholderRoom", {field("name", string()), fieldWithDefault("category", string(), ""),
                                           fieldWithDefault("yaw", number(), 0.0), fieldWithDefault("pitch", number(), 0.0),
                                           fieldWithDefault("variants", boolean(), true),
                                           fieldWithDefault("thumbnail", boolean(), true)});
    auto rooms = record("PlaceholderRoomsRequest", {field("rooms", arrayOf(room))});
    table.add({"make_placeholder_panoramas", {{"request", rooms}},
               [](const Json& args, CommandContext& context) { return makePlaceholderPanoramas(args["request"], context); }});
    table.add({"discard_panorama_pictures", {{"request", folder}}, [](const Json& args) {
                   discardPanoramaPictures(args["request"]["outputDir"].get<std::string>());
                   return Json(nullptr);
               }});
}

}  // namespace orbisk
