#pragma once
// Runs host commands one at a time, in arrival order, off the GTK main thread,
// so the window keeps painting during a long command. Outcomes come back on the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/command_table.hpp"

namespace orbisk::shell {

class CommandWorker {
public:
    using Done = std::function<void(CommandOutcome)>;

    explicit CommandWorker(const CommandTable& table);
    ~CommandWorker();
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    void submit(std::string command, Json arguments, Done done);

private:
    struct Job {
        std::string command;
        Json arguments;
        Done done;
    };
    void loop();

    const CommandTable& table_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orbisk::shell
