#include "shell/drop_listener.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "imports/chosen_files.hpp"

namespace orbisk::shell {
namespace {

// The web view asks for a drag's data while it hovers (to tell the page what is dragged) and may ask
// again on the drop; only files that are really dropped are remembered.
struct DropState {
    std::vector<DroppedFileEntry> offered;
    bool dropping = false;
};

void remember(const std::vector<DroppedFileEntry>& files) {
    if (!files.empty()) rememberDrop(files);
}

std::vector<DroppedFileEntry> regularFiles(GtkSelectionData* data) {
    std::vector<DroppedFileEntry> files;
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    if (!uris) return files;
    for (gchar** uri = uris; *uri; ++uri) {
        gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
        if (!path) continue;
        struct stat info {};
        if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
            const std::int64_t modifiedMs =
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
            files.push_back({path, static_cast<std::uint64_t>(info.st_size), modifiedMs});
        }
        g_free(path);
    }
    g_strfreev(uris);
    return files;
}

void onDataReceived(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer user) {
    auto* state = static_cast<DropState*>(user);
    state->offered = regularFiles(data);
    if (state->dropping) remember(state->offered);
}

gboolean onMotion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer user) {
    static_cast<DropState*>(user)->dropping = false;
    return FALSE;  // the web view goes on handling the drag
}

gboolean onDrop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer user) {
    auto* state = static_cast<DropState*>(user);
    state->dropping = true;
    remember(state->offered);
    return FALSE;
}

}  // namespace

void installDropListener(ShellEnvironment& environment) {
    DropState& state = environment.keep<DropState>();
    // Connected before the web view's own handlers run (they are the class handlers), and never
    // stopping them: the page still gets its drop event.
    g_signal_connect(environment.view, "drag-motion", G_CALLBACK(onMotion), &state);
    g_signal_connect(environment.view, "drag-drop", G_CALLBACK(onDrop), &state);
    g_signal_connect(environment.view, "drag-data-received", G_CALLBACK(onDataReceived), &state);
}

}  // namespace orbisk::shell
