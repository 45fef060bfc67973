#include "preview/preview_commands.hpp"

#include <memory>
#include <mutex>

#include "core/studio_error.hpp"
#include "core/text.hpp"
#include "core/user_paths.hpp"
#include "preview/browser_handoff.hpp"
#include "preview/preview_server.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// The process-wide registry: empty until the first preview, then the one server until the process
// ends (never destroyed, so that no exit-time destructor races its threads). Its lock is always taken
// before the server's served-folder lock.
struct PreviewRegistry {
    std::mutex mutex;
    PreviewServer* server = nullptr;
};

PreviewRegistry& registry() {
    static auto* instance = new PreviewRegistry;
    return *instance;
}

}  // namespace

fs::path tourPreviewDir() { return cacheDir() / "tour-preview"; }

std::string prepareTourPreviewDir() {
    const fs::path folder = tourPreviewDir();
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) throw StudioError::fromSystem(ec);
    fs::create_directories(folder, ec);
    if (ec) throw StudioError::fromSystem(ec);
    return pathText(folder);
}

std::string startTourPreview() {
    const fs::path folder = tourPreviewDir();
    PreviewRegistry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.server) {
        r.server->setServedFolder(folder);
    } else {
        r.server = PreviewServer::start(folder).release();
    }
    return "http://127.0.0.1:" + std::to_string(r.server->port()) + "/";
}

void registerPreviewCommands(CommandTable& table) {
    table.add({"prepare_tour_preview_dir", {}, [](const Json&) { return Json(prepareTourPreviewDir()); }});
    table.add({"start_tour_preview", {}, [](const Json&) { return Json(startTourPreview()); }});
    table.add({"open_in_browser", {{"url", types::string()}}, [](const Json& args) {
                   openInBrowser(args["url"].get<std::string>());
                   return Json(nullptr);
               }});
}

}  // namespace orbisk
