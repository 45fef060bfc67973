#include "shell/command_worker.hpp"

#include <glib.h>

namespace orbisk::shell {
namespace {

struct Delivery {
    CommandWorker::Done done;
    CommandOutcome outcome;
};

gboolean deliver(gpointer data) {
    auto* delivery = static_cast<Delivery*>(data);
    delivery->done(std::move(delivery->outcome));
    delete delivery;
    return G_SOURCE_REMOVE;
}

}  // namespace

CommandWorker::CommandWorker(const CommandTable& table) : table_(table), thread_([this] { loop(); }) {}

CommandWorker::~CommandWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CommandWorker::submit(std::string command, Json arguments, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(command), std::move(arguments), std::move(done)});
    }
    wake_.notify_one();
}

void CommandWorker::loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        auto* delivery = new Delivery{std::move(job.done), table_.dispatch(job.command, job.arguments)};
        g_idle_add_full(G_PRIORITY_DEFAULT, deliver, delivery, nullptr);
    }
}

}  // namespace orbisk::shell
