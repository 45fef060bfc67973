#pragma once
// The one way to hand work to the GTK main thread: from any thread, run later by the main loop,
// in the order posted.
#include <functional>

namespace orbisk::shell {

void postToMainThread(std::function<void()> work);

// Runs what has been posted and is due, without waiting: after the main loop has ended, so that
// replies posted during shut-down are delivered and released rather than left behind.
void runPostedWork();

}  // namespace orbisk::shell
