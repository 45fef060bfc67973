#pragma once
// The command that makes a project's panorama versions and scene thumbnails on the host:
// `make_panorama_pictures` reads JPEG panoramas of the project folder (paths relative to it, never
// outside), writes the full, light and preview versions into a fresh private folder and answers
// their paths and sizes with each scene thumbnail as a JPEG data address. Several pictures are made
// at once on a small pool; at most that many decoded pictures are held at a time.
// `make_placeholder_panoramas` draws the stand-in room of each scene without a panorama into such a
// folder (with its thumbnail when asked). `discard_panorama_pictures` removes such a folder once the
// export has copied from it.
#include <string>

#include "core/command_context.hpp"
#include "core/command_table.hpp"

namespace orbisk {

struct PanoramaPicturesOptions {
    unsigned parallel = 0;   // 0: one per core, at most 8
    std::string outputRoot;  // where the private folder is made; empty: the system's temporary folder
};

Json makePanoramaPictures(const Json& request, CommandContext& context, const PanoramaPicturesOptions& options = {});
Json makePlaceholderPanoramas(const Json& request, CommandContext& context, const PanoramaPicturesOptions& options = {});
// Removes a folder made by makePanoramaPictures or makePlaceholderPanoramas in this process; any other path is refused.
void discardPanoramaPictures(const std::string& outputDir);

void registerPictureCommands(CommandTable& table);

}  // namespace orbisk
