#include "shell/process_plugin.hpp"

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "shell/main_thread.hpp"
#include "updater/updater.hpp"

namespace orbisk::shell {
namespace {

// The arguments this process was started with, so a restart keeps them (--automation, say).
std::vector<std::string> startArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

}  // namespace

void quitApplication(ShellEnvironment& environment, int code) {
    environment.exitCode = code;
    // Deferred, so the reply to the page goes out before the window and its web view go away.
    GtkWidget* widget = GTK_WIDGET(g_object_ref(environment.window));
    postToMainThread([widget] {
        if (GTK_IS_WIDGET(widget)) gtk_widget_destroy(widget);  // "destroy" ends the main loop
        else gtk_main_quit();
        g_object_unref(widget);
    });
}

void installProcessPlugin(ShellEnvironment& environment) {
    ShellEnvironment* env = &environment;
    environment.plugins.add("process", "exit", [env](const Json& arguments, PluginReply reply) {
        Json code = arguments.is_object() ? arguments.value("code", Json(0)) : Json(0);
        if (code.is_null()) code = 0;
        if (!code.is_number_integer() || code.get<std::int64_t>() < std::numeric_limits<int>::min() ||
            code.get<std::int64_t>() > std::numeric_limits<int>::max()) {
            reply(CommandOutcome{false, nullptr, "process.exit needs an integer exit code"});
            return;
        }
        reply(CommandOutcome{true, nullptr, ""});
        quitApplication(*env, code.get<int>());
    });

    // Taken at start-up: once an update has replaced the file, /proc/self/exe names a deleted inode.
    const std::string self = updater::currentExecutablePath().string();
    std::vector<std::string> arguments = startArguments();
    environment.plugins.add("process", "relaunch", [env, self, arguments](const Json&, PluginReply reply) {
        if (self.empty()) {
            reply(CommandOutcome{false, nullptr, "The application could not find its own executable"});
            return;
        }
        // A fresh process of the file now installed (after an update, the new one); this one then
        // ends the usual way, so the web view's helper processes end with it.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self.c_str()));
        for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(const_cast<char*>(arguments[i].c_str()));
        argv.push_back(nullptr);
        GError* error = nullptr;
        if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
            std::string message = std::string("The application could not restart: ") + (error ? error->message : "unknown error");
            g_clear_error(&error);
            reply(CommandOutcome{false, nullptr, message});
            return;
        }
        reply(CommandOutcome{true, nullptr, ""});
        quitApplication(*env, 0);
    });
}

}  // namespace orbisk::shell
