#pragma once
// What a running host command may use beside its arguments: progress reports and cancellation.
//
// Contract for command bodies. A body that needs the context takes
// (const Json& arguments, CommandContext& context); a body of one argument never sees it and
// simply runs to its end.
//
// - context.progress(done, total, stage) says how far the command is: `done` of `total` units
//   of the command's choosing (bytes, files), `total` 0 when unknown, `stage` an optional short
//   word ("copying", "zipping") for the page to show. Call it as often as is convenient: reports
//   closer than 100 ms apart are dropped, except a report with done == total. The page receives
//   them as window events "orbisk-command-progress" (see shell/bridge_script.js).
// - context.cancelled() is true once cancellation was asked: by the page (cancel of the call's
//   id) or because the window is closing. context.throwIfCancelled() throws CommandCancelled;
//   let it propagate and the call rejects with kCancelledText. Check between short steps (a file,
//   a few megabytes) and leave nothing half-done behind (remove a partial file before throwing).
// - Both are safe from any thread while the body runs; the context does not outlive the call.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace orbisk {

// The text a cancelled call rejects with.
inline constexpr const char* kCancelledText = "Cancelled";

class CommandCancelled : public std::runtime_error {
public:
    CommandCancelled() : std::runtime_error(kCancelledText) {}
};

struct CommandProgress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;  // 0: unknown
    std::string stage;
};

// Set by whoever may cancel a call, read by the call's context.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
inline CancelFlag makeCancelFlag() { return std::make_shared<std::atomic<bool>>(false); }

class CommandContext {
public:
    using Report = std::function<void(const CommandProgress&)>;

    // A context nobody watches: never cancelled, progress dropped (direct calls, tests).
    CommandContext() : cancel_(makeCancelFlag()) {}
    CommandContext(CancelFlag cancel, Report report) : cancel_(std::move(cancel)), report_(std::move(report)) {}
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    bool cancelled() const { return cancel_->load(); }
    void throwIfCancelled() const {
        if (cancelled()) throw CommandCancelled();
    }

    void progress(std::uint64_t done, std::uint64_t total, std::string stage = {}) {
        if (!report_) return;
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex_);
            const bool last = total != 0 && done >= total;
            if (!last && reported_ && now - lastReport_ < std::chrono::milliseconds(100)) return;
            reported_ = true;
            lastReport_ = now;
        }
        report_(CommandProgress{done, total, std::move(stage)});
    }

private:
    CancelFlag cancel_;
    Report report_;
    std::mutex mutex_;
    bool reported_ = false;
    std::chrono::steady_clock::time_point lastReport_;
};

}  // namespace orbisk
