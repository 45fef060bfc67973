#pragma once
// An import the page sends in bounded base64 chunks (files dropped on the window or picked in the
// page): begin opens the target, each chunk is decoded and appended at once, finish answers like
// save_imported_asset. Nothing holds more than one chunk in memory.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "assets/project_assets.hpp"
#include "imports/import_target.hpp"

namespace orbisk {

class ChunkedImports {
public:
    // The largest base64 text one chunk may carry (12 MiB of bytes).
    static constexpr std::size_t kMaxChunkText = 16 * 1024 * 1024;
    static constexpr std::size_t kMaxOpen = 8;

    ~ChunkedImports();

    std::string begin(const std::string& projectPath, const std::string& fileName);
    // Bytes received so far.
    std::uint64_t append(const std::string& importId, const std::string& base64Chunk);
    ImportedAsset finish(const std::string& importId);
    // Ends an import that will not finish; its partial file is removed. Unknown ids are ignored.
    void cancel(const std::string& importId);

private:
    struct Upload {
        ImportTarget target;
        std::uint64_t received = 0;
    };
    std::string decoded_;  // one chunk's bytes, its storage kept between chunks
    Upload& find(const std::string& importId);

    std::mutex mutex_;
    std::map<std::string, Upload> uploads_;
};

// The one set of running chunked imports of this process.
ChunkedImports& chunkedImports();

void registerImportCommands(CommandTable& table);

}  // namespace orbisk
