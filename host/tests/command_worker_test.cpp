#include <gtest/gtest.h>
#include <glib.h>

#include <chrono>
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
