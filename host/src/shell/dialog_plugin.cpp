/*
 * Shows native GTK file choosers and message boxes for the page. Each operation decodes its
 * options, builds a dialog and returns once it is shown; the reply waits in a heap-allocated
 * request that the dialog's signal handlers answer and free. A dismissed dialog is a successful
 * answer of null or false, while unusable options are an error. Files picked in an open dialog are
 * also remembered for later import.
 */
#include "shell/dialog_plugin.hpp"

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app_identity.hpp"
#include "core/text.hpp"
#include "imports/chosen_files.hpp"

namespace fs = std::filesystem;

namespace orbisk::shell {
namespace {

using namespace orbisk::types;

// Both fields are declared without a default or as optional, which lets addFilters index them
// directly.
TypeRef filterType() {
    return record("DialogFilter", {field("name", string()), field("extensions", arrayOf(string()))});
}

// Built on the first call and reused. The fields with defaults are present after decoding, so the
// open operation reads them without a check; title and defaultPath may be absent.
TypeRef openOptionsType() {
    static TypeRef type = record("OpenDialogOptions", {optionalField("title", string()),
                                                       fieldWithDefault("multiple", boolean(), false),
                                                       fieldWithDefault("directory", boolean(), false),
                                                       optionalField("defaultPath", string()),
                                                       fieldWithDefault("filters", arrayOf(filterType()), Json::array())});
    return type;
}

TypeRef saveOptionsType() {
    static TypeRef type = record("SaveDialogOptions", {optionalField("title", string()), optionalField("defaultPath", string()),
                                                       fieldWithDefault("filters", arrayOf(filterType()), Json::array())});
    return type;
}

// The kind is a plain string, so an unknown one is not refused here; showMessage then keeps the
// icon that suits the question.
TypeRef messageOptionsType() {
    static TypeRef type = record("MessageDialogOptions", {field("message", string()), optionalField("title", string()),
                                                          optionalField("kind", string()), optionalField("okLabel", string()),
                                                          optionalField("cancelLabel", string())});
    return type;
}

// The page's options with defaults filled, or the reason they are unusable.
bool decodeOptions(const char* operation, const TypeRef& type, Json arguments, Json& options, const PluginReply& reply) {
    // A call without arguments counts as an empty record: enough for the choosers, but an error
    // for message boxes, whose message is required.
    if (arguments.is_null()) arguments = Json::object();
    // Lets the page pass just a text: "Saved" becomes {"message": "Saved"}.
    if (arguments.is_string()) arguments = Json{{"message", arguments}};
    try {
        options = decodeValue(*type, arguments);
        return true;
    } catch (const BridgeError& error) {
        // The reply is used up here, so a caller that gets false must return without answering
        // again.
        reply(CommandOutcome{false, nullptr, std::string("invalid options for dialog.") + operation + ": " + error.what()});
        return false;
    }
}

// A key that is present wins even when its text is empty; the fallback serves only an absent key.
std::string text(const Json& options, const char* key, const std::string& fallback = "") {
    return options.contains(key) ? options[key].get<std::string>() : fallback;
}

// "json" matches file.json and FILE.JSON alike; "*" matches everything.
std::string extensionPattern(std::string extension) {
    while (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    // Leading dots are gone by now, so ".json" equals "json", and "" or "." matches everything.
    if (extension.empty() || extension == "*") return "*";
    std::string pattern = "*.";
    // The unsigned type matters: std::isalpha is undefined for negative values, which bytes of
    // non-ASCII text can be in a plain char.
    for (unsigned char c : extension) {
        // Each letter becomes a pair of both cases, since the pattern match is case-sensitive:
        // "mp4" gives "*.[mM][pP]4".
        if (std::isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(c));
            pattern += static_cast<char>(std::toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            // Brackets make a wildcard stand for itself: "a*" gives "*.[aA][*]", which does not
            // match "x.abc".
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

// Each entry becomes one choice in the chooser's filter list, in the page's order. An entry with
// no extensions gets no pattern and so accepts no file.
void addFilters(GtkFileChooser* chooser, const Json& filters) {
    for (const Json& entry : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry["name"].get<std::string>().c_str());
        for (const Json& extension : entry["extensions"]) {
            gtk_file_filter_add_pattern(filter, extensionPattern(extension.get<std::string>()).c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
}

// A folder opens the chooser there; a file path selects that file (open) or proposes its name (save).
void applyDefaultPath(GtkFileChooser* chooser, const Json& options, bool saving) {
    if (!options.contains("defaultPath")) return;
    const fs::path path(options["defaultPath"].get<std::string>());
    if (path.empty()) return;
    // With an error code the file tests report false for a path that cannot be examined, instead
    // of throwing through the GTK callback.
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    // For /data/tour/a.json the chooser opens in /data/tour. A bare "a.json" has no parent, so the
    // folder is left as it was.
    if (path.has_parent_path() && fs::is_directory(path.parent_path(), ec)) {
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    if (saving) {
        // A path ending in a separator, such as /data/new/, has no file name, so none is proposed.
        if (path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    } else if (fs::exists(path, ec)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
    }
}

// One per shown chooser, allocated in showFileChooser and freed by onFileResponse.
struct FileRequest {
    PluginReply reply;
    bool many;  // answer with a list
    bool opening;  // an open dialog: its files may be imported by path
};

// Takes ownership of the request and drops the reference gained when the chooser was created, so
// it must run only once for each chooser.
void onFileResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<FileRequest> request(static_cast<FileRequest*>(data));
    // Stays null when the user cancels or closes the chooser; the page gets that as a success, not
    // as an error.
    Json value = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        Json paths = Json::array();
        for (GSList* item = names; item; item = item->next) {
            paths.push_back(pathText(fs::path(static_cast<const char*>(item->data))));
            // Remembers the very text the page is given, so that a path it sends back can be
            // compared as it stands.
            if (request->opening) rememberChosenFile(paths.back().get<std::string>());
        }
        // Frees the list and its strings, which the JSON array has already copied.
        g_slist_free_full(names, g_free);
        // The shape follows the request, not the number of files: with many set, a single file
        // still arrives as a list of one.
        if (!paths.empty()) value = request->many ? paths : paths[0];
    }
    request->reply(CommandOutcome{true, value, ""});
    g_object_unref(dialog);
}

// Returns while the chooser is still open. The chooser and the request then belong to the response
// handler.
void showFileChooser(GtkFileChooserNative* chooser, PluginReply reply, bool many, bool opening) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto* request = new FileRequest{std::move(reply), many, opening};
    g_signal_connect(chooser, "response", G_CALLBACK(onFileResponse), request);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Decides both the buttons and the answer: None replies null, the other two reply true or false.
enum class Question { None, YesNo, OkCancel };

struct MessageRequest {
    PluginReply reply;
    Question question;
    // Both the response and the destroy handler reach the same request; this lets the first answer
    // win.
    bool answered = false;
};

void answerMessage(MessageRequest* request, bool affirmative) {
    if (request->answered) return;
    request->answered = true;
    Json value = request->question == Question::None ? Json(nullptr) : Json(affirmative);
    request->reply(CommandOutcome{true, value, ""});
}

void showMessage(GtkWindow* parent, const Json& options, Question question, PluginReply reply) {
    const std::string kind = text(options, "kind");
    // The question sets the starting icon and a known kind overrides it: "ask" with kind "warning"
    // shows a warning icon, still with Yes and No.
    GtkMessageType type = question == Question::None ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION;
    if (kind == "info") type = GTK_MESSAGE_INFO;
    else if (kind == "warning") type = GTK_MESSAGE_WARNING;
    else if (kind == "error") type = GTK_MESSAGE_ERROR;

    // The message goes through "%s" because the function takes a printf format; a text like "50%
    // done" would otherwise be read as one.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", text(options, "message").c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), text(options, "title", identity::kProductName).c_str());
    // The response that counts as yes. It also serves the plain message, whose answer ignores it.
    int affirmative = GTK_RESPONSE_OK;
    switch (question) {
        case Question::None:
            gtk_dialog_add_button(GTK_DIALOG(dialog), text(options, "okLabel", "_OK").c_str(), GTK_RESPONSE_OK);
            break;
        case Question::YesNo:
            // An underscore marks the keyboard mnemonic, in the page's own labels as well as in
            // these defaults.
            gtk_dialog_add_button(GTK_DIALOG(dialog), text(options, "cancelLabel", "_No").c_str(), GTK_RESPONSE_NO);
            gtk_dialog_add_button(GTK_DIALOG(dialog), text(options, "okLabel", "_Yes").c_str(), GTK_RESPONSE_YES);
            affirmative = GTK_RESPONSE_YES;
            break;
        case Question::OkCancel:
            gtk_dialog_add_button(GTK_DIALOG(dialog), text(options, "cancelLabel", "_Cancel").c_str(), GTK_RESPONSE_CANCEL);
            gtk_dialog_add_button(GTK_DIALOG(dialog), text(options, "okLabel", "_OK").c_str(), GTK_RESPONSE_OK);
            break;
    }
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), affirmative);

    // Freed only in the destroy handler, which runs whether or not a button was pressed.
    auto* request = new MessageRequest{std::move(reply), question};
    // The handlers are plain function pointers and cannot capture, so the yes response travels on
    // the dialog itself.
    g_object_set_data(G_OBJECT(dialog), "orbisk-affirmative", GINT_TO_POINTER(affirmative));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         int yes = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(d), "orbisk-affirmative"));
                         // Must precede the destroy call, whose handler would answer false and
                         // then delete the request. Escape or the window's close button gives
                         // another response code and so counts as no.
                         answerMessage(static_cast<MessageRequest*>(data), response == yes);
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     request);
    // Also when the dialog goes without an answer (with its parent, say): the page hears "no".
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* r = static_cast<MessageRequest*>(data);
                         // Does nothing after a normal response, as the request is already marked
                         // answered.
                         answerMessage(r, false);
                         delete r;
                     }),
                     request);
    gtk_widget_show(dialog);
}

}  // namespace

// The operations keep the window pointer, so it must stay valid for as long as they can be called.
void installDialogPlugin(ShellEnvironment& environment) {
    GtkWindow* parent = environment.window;
    PluginRegistry& plugins = environment.plugins;

    plugins.add("dialog", "open", [parent](const Json& arguments, PluginReply reply) {
        Json options;
        if (!decodeOptions("open", openOptionsType(), arguments, options, reply)) return;
        const bool folder = options["directory"].get<bool>();
        const bool multiple = options["multiple"].get<bool>();
        const std::string title = text(options, "title", folder ? "Choose a folder" : "Open");
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            title.c_str(), parent, folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
            folder ? "_Select" : "_Open", "_Cancel");
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        gtk_file_chooser_set_select_multiple(files, multiple);
        // Restricts the choice to local files, since the response handler reads file names and not
        // URIs.
        gtk_file_chooser_set_local_only(files, TRUE);
        if (!folder) addFilters(files, options["filters"]);
        applyDefaultPath(files, options, false);
        // A chosen folder is returned but not remembered as an importable file.
        showFileChooser(chooser, std::move(reply), multiple, !folder);
    });

    plugins.add("dialog", "save", [parent](const Json& arguments, PluginReply reply) {
        Json options;
        if (!decodeOptions("save", saveOptionsType(), arguments, options, reply)) return;
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            text(options, "title", "Save").c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
        GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
        // The chooser itself asks before an existing file is accepted, so the page receives a path
        // the user has already confirmed.
        gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
        gtk_file_chooser_set_local_only(files, TRUE);
        addFilters(files, options["filters"]);
        applyDefaultPath(files, options, true);
        // A save yields one path, which is not remembered for import.
        showFileChooser(chooser, std::move(reply), false, false);
    });

    // The three message operations share their options and code and differ only in the question
    // asked.
    struct Box {
        const char* operation;
        Question question;
    };
    for (Box box : {Box{"message", Question::None}, Box{"ask", Question::YesNo}, Box{"confirm", Question::OkCancel}}) {
        // The box is captured by value because the loop variable is gone when the page calls; its
        // name points to a string literal, which lasts.
        plugins.add("dialog", box.operation, [parent, box](const Json& arguments, PluginReply reply) {
            Json options;
            if (!decodeOptions(box.operation, messageOptionsType(), arguments, options, reply)) return;
            showMessage(parent, options, box.question, std::move(reply));
        });
    }
}

}  // namespace orbisk::shell
