#pragma once
// The preview commands: the host's preview folder, the one preview server of the process, and the
// hand-off of addresses to the system browser.
#include <filesystem>
#include <string>

#include "core/command_table.hpp"

namespace orbisk {

// "tour-preview" inside the application's cache folder; StudioError (Filesystem) when it cannot be told.
std::filesystem::path tourPreviewDir();
// Empties (re-creates) the preview folder and returns its path as text.
std::string prepareTourPreviewDir();
// Serves the preview folder, starting the server on first use, and returns "http://127.0.0.1:<port>/".
std::string startTourPreview();

void registerPreviewCommands(CommandTable& table);

}  // namespace orbisk
