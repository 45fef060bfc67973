#pragma once
// Runs host commands one at a time, in arrival order, off the GTK main thread, so the window keeps
// painting during a long command. Replies and progress reports come back through `post` (the main
// thread in the application), progress always before the reply of its call.
//
// Cancellation: cancel(id) answers a queued call with kCancelledText at once and asks a running one
// to stop (its CommandContext reports cancelled; a body that never looks runs to its end).
// cancelAll() does that to every call and answers later submissions the same way: the window is
// closing. stop() then waits only for the running body, so a closing window ends the process as
// soon as a cancellable command has stopped (a body that ignores cancellation is let finish: it
// may be writing the author's file).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/command_table.hpp"

namespace orbisk::shell {

class CommandWorker {
public:
    using Done = std::function<void(CommandOutcome)>;
    using Progress = std::function<void(const CommandProgress&)>;
    using Post = std::function<void(std::function<void()>)>;

    struct Call {
        std::string id;  // the page's id for cancel(); may be empty
        std::string command;
        Json arguments;
        Progress progress;  // may be empty
        Done done;
    };

    explicit CommandWorker(const CommandTable& table);
    CommandWorker(const CommandTable& table, Post post);
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    void submit(Call call);
    void submit(std::string command, Json arguments, Done done);

    // True when a queued or running call had this id.
    bool cancel(const std::string& id);
    void cancelAll();
    // cancelAll(), then waits for the running body to return. Replies still go through `post`.
    // Idempotent; the destructor calls it.
    void stop();

private:
    void loop();
    void answerCancelled(Done done);

    const CommandTable& table_;
    Post post_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Call> calls_;
    std::string runningId_;
    CancelFlag runningCancel_;  // set while a call runs
    bool closing_ = false;      // cancelAll() was called: nothing new runs
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orbisk::shell
