/* A window to drag files from, for the desktop tests: `orbisk_drag_source <x> <y> <file>...` shows a
 * 160 x 160 window at (x, y) whose whole face drags the given files (as a file manager does, with
 * text/uri-list), so a test can drop real files on the studio's window with xdotool. */
#include <gtk/gtk.h>

static gchar** uris;

static void on_drag_data_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint info,
                             guint time, gpointer user) {
    (void)widget; (void)context; (void)info; (void)time; (void)user;
    gtk_selection_data_set_uris(data, uris);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 4) {
        g_printerr("usage: orbisk_drag_source <x> <y> <file>...\n");
        return 2;
    }
    uris = g_new0(gchar*, argc - 2);
    for (int i = 3; i < argc; ++i) uris[i - 3] = g_filename_to_uri(argv[i], NULL, NULL);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Orbisk drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
    gtk_window_move(GTK_WINDOW(window), atoi(argv[1]), atoi(argv[2]));
    GtkWidget* face = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(face), gtk_label_new("Drag me"));
    gtk_container_add(GTK_CONTAINER(window), face);
    GtkTargetEntry target = {"text/uri-list", 0, 0};
    gtk_drag_source_set(face, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
    g_signal_connect(face, "drag-data-get", G_CALLBACK(on_drag_data_get), NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
