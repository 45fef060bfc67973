#pragma once
// Everything the shell holds while it runs, in one object that runApplication owns: the window and
// its web view, the command table and its worker, the plug-in operations, the exit code, and the
// state each extension keeps between calls. Shell files keep no state of their own at file level.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <utility>
#include <vector>

#include "core/command_table.hpp"
#include "shell/command_worker.hpp"
#include "shell/plugins.hpp"

namespace orbisk::shell {

class ShellEnvironment {
public:
    explicit ShellEnvironment(CommandTable table) : commands(std::move(table)), worker(commands) {}
    ShellEnvironment(const ShellEnvironment&) = delete;
    ShellEnvironment& operator=(const ShellEnvironment&) = delete;

    // State an extension keeps between calls, alive as long as the environment.
    template <class T, class... Args>
    T& keep(Args&&... args) {
        auto owned = std::make_shared<T>(std::forward<Args>(args)...);
        T& state = *owned;
        kept_.push_back(std::move(owned));
        return state;
    }

    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* context = nullptr;
    PluginRegistry plugins;
    int exitCode = 0;  // what runApplication returns; set by quitApplication

private:
    std::vector<std::shared_ptr<void>> kept_;

public:
    // Declared last: stopped and destroyed first, before anything a reply might touch.
    const CommandTable commands;
    CommandWorker worker;
};

}  // namespace orbisk::shell
