/*
 * Registers the updater operations, which share one UpdaterState, and runs their slow work through
 * runStep. A step works on a detached thread and returns a Result; back on the main thread that
 * Result is folded into the state before the page gets its reply. The offer a check finds is
 * reused by later steps, and download leaves behind the path that install needs, so install is
 * refused until a download has succeeded.
 */
#include "shell/updater_plugin.hpp"

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/app_identity.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_events.hpp"
#include "updater/update_error.hpp"
#include "updater/updater.hpp"

namespace fs = std::filesystem;

namespace orbisk::shell {
namespace {

using namespace orbisk::updater;

// Kept by the shell environment; touched on the main thread only.
struct UpdaterState {
    ShellEnvironment* environment = nullptr;
    fs::path executable;
    bool testHooks = false;
    // True from the start of a step until its result is handled. Both ends are on the main thread,
    // so it needs no lock.
    bool busy = false;
    // The last offer found. A failed step leaves it as it was; a check that succeeds and finds
    // nothing clears it.
    std::optional<UpdateOffer> offer;
    std::optional<fs::path> downloaded;  // verified, waiting for install
};

Json offerJson(const UpdateOffer& offer) {
    Json value = Json::object();
    value["version"] = offer.version;
    value["currentVersion"] = identity::kVersion;
    if (!offer.notes.empty()) value["notes"] = offer.notes;
    if (!offer.pubDate.empty()) value["date"] = offer.pubDate;
    return value;
}

// window "orbisk-update-progress" events with {downloaded, total} (total 0 when the server did not say).
ProgressFn progressEvents(UpdaterState& state) {
    // Shared by the copies of the returned function, so copying it does not restart the 100 ms
    // limit.
    auto last = std::make_shared<std::chrono::steady_clock::time_point>();
    return [last, &state](std::uint64_t received, std::uint64_t total) {
        auto now = std::chrono::steady_clock::now();
        // Reports closer than 100 ms to the last one sent are dropped, except when received equals
        // total: 1000 of 1000 bytes is sent even 5 ms after the previous event, so the page sees
        // the end.
        if (received != total && now - *last < std::chrono::milliseconds(100)) return;
        *last = now;
        // Progress is reported from the step's thread, but the web view may be used on the main
        // thread only.
        postToMainThread([received, total, &state] {
            dispatchPageEvent(state.environment->view, "orbisk-update-progress", Json{{"downloaded", received}, {"total", total}});
        });
    };
}

// What a step hands back to the main thread. An empty offer or downloaded leaves the stored one
// alone in runStep; installed drops the stored download.
struct Result {
    std::optional<UpdateOffer> offer;
    std::optional<fs::path> downloaded;
    bool installed = false;
};

// One step of the update on a thread of its own; finish runs on the main thread with the result or
// the failure's text. Only one runs at a time.
void runStep(UpdaterState& state, PluginReply reply, std::function<Result(const UpdaterConfig&)> step,
             std::function<Json(const Result&)> finish) {
    // A second step is refused, not queued.
    if (state.busy) {
        reply(CommandOutcome{false, nullptr, "An update is already being downloaded or installed"});
        return;
    }
    state.busy = true;
    // The thread gets its own copies of executable and testHooks and reads no field of state; the
    // reference is for the work posted back to the main thread.
    std::thread([&state, reply = std::move(reply), step = std::move(step), finish = std::move(finish),
                 executable = state.executable, hooks = state.testHooks]() mutable {
        // Stays empty when the step throws, which is how the main thread recognises a failure. The
        // exceptions are caught here because one that left the thread's function would end the
        // process.
        std::optional<Result> result;
        std::string error;
        try {
            result = step(configFromDeployment(hooks, executable));
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "Update failed";
        }
        postToMainThread([&state, reply = std::move(reply), finish = std::move(finish), result = std::move(result), error]() {
            // Cleared before the reply, so a next step started in answer to it is not refused as
            // busy.
            state.busy = false;
            if (!result) {
                reply(CommandOutcome{false, nullptr, error});
                return;
            }
            if (result->offer) state.offer = result->offer;
            if (result->installed) state.downloaded.reset();
            else if (result->downloaded) state.downloaded = result->downloaded;
            reply(CommandOutcome{true, finish(*result), ""});
        });
    }).detach();
}

// Lets a download start without an earlier check. An offer found here goes back in the Result, so
// runStep stores it for a later install.
UpdateOffer offerOrCheck(const UpdaterConfig& config, const std::optional<UpdateOffer>& known) {
    if (known) return *known;
    std::optional<UpdateOffer> found = checkForUpdate(config);
    if (!found) throw UpdateError("No update is available");
    return *found;
}

}  // namespace

void installUpdaterPlugin(ShellEnvironment& environment) {
    UpdaterState& state = environment.keep<UpdaterState>();
    state.environment = &environment;
    state.executable = currentExecutablePath();
    // Read once at start-up and handed to configFromDeployment with each step.
    state.testHooks = webkit_web_view_is_controlled_by_automation(environment.view);
    PluginRegistry& plugins = environment.plugins;

    // Any failure (offline, no key in this build, a broken manifest) is simply no update.
    plugins.add("updater", "check", [&state](const Json&, PluginReply reply) {
        // Answers with the stored offer, or null, instead of the busy error runStep would give, so
        // checking during a download does not fail.
        if (state.busy) {
            reply(CommandOutcome{true, state.offer ? offerJson(*state.offer) : Json(nullptr), ""});
            return;
        }
        runStep(
            state, [reply](CommandOutcome outcome) { reply(outcome.ok ? std::move(outcome) : CommandOutcome{true, nullptr, ""}); },
            [](const UpdaterConfig& config) { return Result{checkForUpdate(config), std::nullopt, false}; },
            [&state](const Result& result) {
                // runStep stores only an offer that is present, so an outdated one has to be
                // cleared here.
                if (!result.offer) state.offer.reset();
                return result.offer ? offerJson(*result.offer) : Json(nullptr);
            });
    });

    plugins.add("updater", "download", [&state](const Json&, PluginReply reply) {
        // Copied on the main thread, because the step runs on another one and must not read
        // state.offer itself.
        auto known = state.offer;
        runStep(state, std::move(reply),
                [known, &state](const UpdaterConfig& config) {
                    UpdateOffer offer = offerOrCheck(config, known);
                    return Result{offer, downloadUpdate(config, offer, progressEvents(state)), false};
                },
                [](const Result&) { return Json(nullptr); });
    });

    plugins.add("updater", "install", [&state](const Json&, PluginReply reply) {
        // Comes before the busy test in runStep: during a first download, install answers that
        // nothing has been downloaded.
        if (!state.offer || !state.downloaded) {
            reply(CommandOutcome{false, nullptr, "No update has been downloaded"});
            return;
        }
        auto offer = *state.offer;
        auto file = *state.downloaded;
        runStep(state, std::move(reply),
                [offer, file](const UpdaterConfig& config) {
                    installUpdate(config, offer, file);
                    return Result{offer, std::nullopt, true};
                },
                [](const Result&) { return Json(nullptr); });
    });

    plugins.add("updater", "downloadAndInstall", [&state](const Json&, PluginReply reply) {
        auto known = state.offer;
        runStep(state, std::move(reply),
                [known, &state](const UpdaterConfig& config) {
                    UpdateOffer offer = offerOrCheck(config, known);
                    // The new file goes straight into the install without passing through
                    // state.downloaded. A file from an earlier download is not used, and its path
                    // is dropped once the install has succeeded.
                    installUpdate(config, offer, downloadUpdate(config, offer, progressEvents(state)));
                    return Result{offer, std::nullopt, true};
                },
                [](const Result&) { return Json(nullptr); });
    });
}

}  // namespace orbisk::shell
