#pragma once
// Copies a file the author chose in the native dialog into the project's assets folder straight
// from its path: streamed in bounded steps (the kernel copies where it can), so memory does not
// grow with the file, with byte progress after each step and a cancel check between steps.
#include <cstdint>
#include <functional>
#include <string>

#include "assets/project_assets.hpp"

namespace orbisk {

struct CopyObserver {
    // Bytes copied so far and the file's size.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    // True when the author asked to stop; the partial file is then removed.
    std::function<bool()> cancelled;
};

// Same answer and stored-name rule as save_imported_asset. Throws StudioError.
ImportedAsset importAssetFromPath(const std::string& projectPath, const std::string& sourcePath,
                                  const std::string& fileName, const CopyObserver& observer = {});

}  // namespace orbisk
