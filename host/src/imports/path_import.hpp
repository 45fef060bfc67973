#pragma once
// Copies a file the author chose in the native dialog into the project's assets folder straight
// from its path: streamed in bounded steps (the kernel copies where it can), so memory does not
// grow with the file, with byte progress after each step and a cancel check between steps.
#include <string>

#include "assets/project_assets.hpp"
#include "core/command_context.hpp"

namespace orbisk {

// Same answer and stored-name rule as save_imported_asset. Throws StudioError; reports bytes copied
// of the file's size as progress; a cancellation removes the partial file and throws CommandCancelled.
ImportedAsset importAssetFromPath(const std::string& projectPath, const std::string& sourcePath,
                                  const std::string& fileName, CommandContext& context);

}  // namespace orbisk
