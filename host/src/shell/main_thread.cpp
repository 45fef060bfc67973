#include "shell/main_thread.hpp"

#include <glib.h>

namespace orbisk::shell {

void postToMainThread(std::function<void()> work) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void runPostedWork() {
    // Bounded: a source that is always ready (a repeating timer of the toolkit) must not keep the
    // process from ending. Posted work is a handful of replies.
    for (int round = 0; round < 10000 && g_main_context_iteration(nullptr, FALSE); ++round) {
    }
}

}  // namespace orbisk::shell
