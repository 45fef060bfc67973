/*
 * A single thread takes calls from the front of the queue, runs them through the command table and
 * hands their answers to post_. The mutex guards the queue, the running call's id and flag, and
 * the two shutdown flags; commands run and answers are posted outside it, so a long command does
 * not block submit or cancel.
 */
#include "shell/command_worker.hpp"

#include "shell/main_thread.hpp"

namespace orbisk::shell {

CommandWorker::CommandWorker(const CommandTable& table) : CommandWorker(table, postToMainThread) {}

// The thread is the last member declared, so everything loop() touches is built before it starts.
CommandWorker::CommandWorker(const CommandTable& table, Post post)
    : table_(table), post_(std::move(post)), thread_([this] { loop(); }) {}

CommandWorker::~CommandWorker() { stop(); }

void CommandWorker::stop() {
    // Comes first so that the queue is empty and stays empty; the loop leaves only when it finds
    // no calls.
    cancelAll();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The joinable test makes a second stop() harmless. The worker thread must not call this, as
    // it cannot join itself.
    if (thread_.joinable()) thread_.join();
}

void CommandWorker::answerCancelled(Done done) {
    post_([done = std::move(done)] { done(CommandOutcome{false, nullptr, kCancelledText}); });
}

void CommandWorker::submit(Call call) {
    {
        std::lock_guard lock(mutex_);
        if (!closing_) {
            calls_.push_back(std::move(call));
            wake_.notify_one();
            return;
        }
    }
    answerCancelled(std::move(call.done));
}

void CommandWorker::submit(std::string command, Json arguments, Done done) {
    submit(Call{"", std::move(command), std::move(arguments), nullptr, std::move(done)});
}

bool CommandWorker::cancel(const std::string& id) {
    // Calls without an id all carry the empty string, so one such cancel would otherwise drop
    // every one of them.
    if (id.empty()) return false;
    std::deque<Call> dropped;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        // Searches the whole queue, as ids are not checked for duplicates: two waiting calls with
        // id "7" are both dropped.
        for (auto it = calls_.begin(); it != calls_.end();) {
            if (it->id == id) {
                dropped.push_back(std::move(*it));
                it = calls_.erase(it);
            } else {
                ++it;
            }
        }
        if (runningCancel_ && runningId_ == id) {
            runningCancel_->store(true);
            found = true;
        }
    }
    for (Call& call : dropped) answerCancelled(std::move(call.done));
    return found || !dropped.empty();
}

void CommandWorker::cancelAll() {
    std::deque<Call> dropped;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        dropped.swap(calls_);
        if (runningCancel_) runningCancel_->store(true);
    }
    for (Call& call : dropped) answerCancelled(std::move(call.done));
}

void CommandWorker::loop() {
    for (;;) {
        Call call;
        // A fresh flag for each call, so cancelling one cannot stop the next.
        CancelFlag cancel = makeCancelFlag();
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !calls_.empty(); });
            if (calls_.empty()) return;  // stopping, and cancelAll() emptied the queue
            call = std::move(calls_.front());
            calls_.pop_front();
            // Set under the same lock as the removal, so cancel() finds the call either queued or
            // running, with no gap between.
            runningId_ = call.id;
            runningCancel_ = cancel;
        }
        CommandContext::Report report;
        if (call.progress) {
            report = [this, progress = call.progress](const CommandProgress& step) {
                post_([progress, step] { progress(step); });
            };
        }
        CommandContext context(cancel, std::move(report));
        CommandOutcome outcome = table_.dispatch(call.command, call.arguments, context);
        {
            std::lock_guard lock(mutex_);
            runningId_.clear();
            runningCancel_.reset();
        }
        post_([done = std::move(call.done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
    }
}

}  // namespace orbisk::shell
