#include <gtest/gtest.h>
#include <glib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "shell/command_worker.hpp"

using namespace orbisk;

// Commands run one at a time in arrival order on the worker, while the main loop keeps turning.
TEST(CommandWorker, SerialOrderWithoutBlockingTheMainLoop) {
    std::vector<std::string> ran;  // touched only by the worker, one command at a time
    CommandTable table;
    table.add({"slow", {}, [&ran](const Json&) {
                   std::this_thread::sleep_for(std::chrono::milliseconds(400));
                   ran.push_back("slow");
                   return Json("slow done");
               }});
    table.add({"fast", {{"n", types::unsignedInteger()}}, [&ran](const Json& args) {
                   ran.push_back("fast" + std::to_string(args["n"].get<int>()));
                   return args["n"];
               }});

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::vector<std::string> replies;
    int ticksWhileBusy = 0;
    {
        shell::CommandWorker worker(table);
        auto record = [&](CommandOutcome outcome) {
            replies.push_back(outcome.ok ? outcome.value.dump() : outcome.error);
            if (replies.size() == 4) g_main_loop_quit(loop);
        };
        worker.submit("slow", nullptr, record);
        worker.submit("fast", Json{{"n", 1}}, record);
        worker.submit("missing", nullptr, record);
        worker.submit("fast", Json{{"n", 2}}, record);
        guint tick = g_timeout_add(20, [](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        }, &ticksWhileBusy);
        g_main_loop_run(loop);
        g_source_remove(tick);
    }
    g_main_loop_unref(loop);

    EXPECT_EQ(ran, (std::vector<std::string>{"slow", "fast1", "fast2"}));
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0], "\"slow done\"");
    EXPECT_EQ(replies[1], "1");
    EXPECT_NE(replies[2].find("missing"), std::string::npos);
    EXPECT_EQ(replies[3], "2");
    // The main loop ran its timer many times while the slow command held the worker.
    EXPECT_GT(ticksWhileBusy, 5);
}

namespace {

// Turns the main loop until `done` holds (bounded, so a broken cancel fails instead of hanging).
template <class Predicate>
bool turnMainLoopUntil(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// "long" reports progress and runs until cancelled (at most a minute); "echo" answers at once.
CommandTable longAndShortCommands(std::atomic<bool>& started) {
    CommandTable table;
    table.add({"long", {}, [&started](const Json&, CommandContext& context) {
                   started = true;
                   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                   for (std::uint64_t step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
                       context.throwIfCancelled();
                       context.progress(step, 0, "working");
                       std::this_thread::sleep_for(std::chrono::milliseconds(5));
                   }
                   return Json("ran to its end");
               }});
    table.add({"echo", {{"n", types::unsignedInteger()}}, [](const Json& args) { return args["n"]; }});
    return table;
}

std::string replyText(const CommandOutcome& outcome) { return outcome.ok ? outcome.value.dump() : outcome.error; }

}  // namespace

// A queued call cancelled by id is answered at once; a running one stops at its next check;
// the calls after it still run, in order.
TEST(CommandWorker, CancelByIdAnswersQueuedCallsAndStopsTheRunningOne) {
    std::atomic<bool> started = false;
    CommandTable table = longAndShortCommands(started);
    shell::CommandWorker worker(table);
    std::map<std::string, std::string> replies;
    std::vector<CommandProgress> progress;
    auto answer = [&replies](std::string id) { return [&replies, id](CommandOutcome o) { replies[id] = replyText(o); }; };

    worker.submit({"a", "long", nullptr, [&progress](const CommandProgress& p) { progress.push_back(p); }, answer("a")});
    worker.submit({"b", "echo", Json{{"n", 1}}, nullptr, answer("b")});
    worker.submit({"c", "echo", Json{{"n", 2}}, nullptr, answer("c")});
    ASSERT_TRUE(turnMainLoopUntil([&] { return started && !progress.empty(); }));

    EXPECT_TRUE(worker.cancel("b"));
    EXPECT_FALSE(worker.cancel("no such call"));
    ASSERT_TRUE(turnMainLoopUntil([&] { return replies.contains("b"); }));
    EXPECT_EQ(replies["b"], kCancelledText);
    EXPECT_FALSE(replies.contains("a"));

    EXPECT_TRUE(worker.cancel("a"));
    ASSERT_TRUE(turnMainLoopUntil([&] { return replies.size() == 3; }));
    EXPECT_EQ(replies["a"], kCancelledText);
    EXPECT_EQ(replies["c"], "2");
    EXPECT_EQ(progress.front().stage, "working");
    EXPECT_FALSE(worker.cancel("a"));  // answered: nothing left to cancel
}

// The window closing: stop() cancels the running command and answers every queued call (none is
// dropped without a reply), and whatever arrives afterwards is answered cancelled without running.
TEST(CommandWorker, StopCancelsEverythingAndLeavesNoCallUnanswered) {
    std::atomic<bool> started = false;
    CommandTable table = longAndShortCommands(started);
    std::vector<std::string> replies;
    auto record = [&replies](CommandOutcome outcome) { replies.push_back(replyText(outcome)); };
    {
        shell::CommandWorker worker(table);
        worker.submit("long", nullptr, record);
        for (int n = 0; n < 3; ++n) worker.submit("echo", Json{{"n", n}}, record);
        ASSERT_TRUE(turnMainLoopUntil([&] { return started.load(); }));

        worker.stop();  // returns once the long command has seen the cancellation
        worker.submit("echo", Json{{"n", 9}}, record);
        ASSERT_TRUE(turnMainLoopUntil([&] { return replies.size() == 5; }));
    }
    EXPECT_EQ(replies, std::vector<std::string>(5, kCancelledText));
}

// A command may report as often as it likes: reports closer than 100 ms apart are dropped, the
// first and the finishing one never are.
TEST(CommandContext, ThinsOutReportsButKeepsTheFirstAndTheLast) {
    std::vector<std::uint64_t> seen;
    CommandContext context(makeCancelFlag(), [&seen](const CommandProgress& p) { seen.push_back(p.done); });
    for (std::uint64_t done = 1; done <= 10000; ++done) context.progress(done, 10000);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_LT(seen.size(), 1000u);  // a tight loop takes far less than the 100 s that 1000 reports would need
    EXPECT_EQ(seen.front(), 1u);
    EXPECT_EQ(seen.back(), 10000u);
}
