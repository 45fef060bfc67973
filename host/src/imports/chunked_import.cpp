/*
 * Runs imports whose bytes arrive in pieces, each under a random id. begin opens the target file
 * and stores it, append decodes chunks and writes them in the order they come, and finish or
 * cancel takes the entry out again. One mutex covers the map, the decode buffer shared by all
 * uploads, and the file writes.
 */
#include "imports/chunked_import.hpp"

#include <sodium.h>

#include "core/studio_error.hpp"
#include "imports/fast_base64.hpp"

namespace orbisk {
namespace {

std::string newImportId() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits per byte plus the terminator: 16 bytes need 33 chars.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return std::string("import-") + hex;
}

}  // namespace

ChunkedImports::~ChunkedImports() {
    for (auto& [id, upload] : uploads_) discardImportTarget(upload.target);
}

std::string ChunkedImports::begin(const std::string& projectPath, const std::string& fileName) {
    std::lock_guard lock(mutex_);
    if (uploads_.size() >= kMaxOpen) throw StudioError::filesystem("Too many imports at once; finish or cancel one first");
    ImportTarget target = openImportTarget(projectPath, fileName);
    std::string id = newImportId();
    uploads_.emplace(id, Upload{target, 0});
    return id;
}

// The caller must hold mutex_; the reference is good only until the entry is erased.
ChunkedImports::Upload& ChunkedImports::find(const std::string& importId) {
    auto it = uploads_.find(importId);
    if (it == uploads_.end()) throw StudioError::invalidAsset("No import is running under this id");
    return it->second;
}

std::uint64_t ChunkedImports::append(const std::string& importId, const std::string& base64Chunk) {
    std::lock_guard lock(mutex_);
    Upload& upload = find(importId);
    // Checked before decoding: 16,777,216 characters give at most 12,582,912 bytes.
    if (base64Chunk.size() > kMaxChunkText) throw StudioError::invalidAsset("An import chunk may carry at most 12 MiB");
    decodeImportChunk(base64Chunk, decoded_);
    writeAllBytes(upload.target.fd, decoded_.data(), decoded_.size());
    upload.received += decoded_.size();
    return upload.received;
}

ImportedAsset ChunkedImports::finish(const std::string& importId) {
    std::lock_guard lock(mutex_);
    Upload& upload = find(importId);
    // A copy, since erase destroys the entry. The id is gone even when finishing fails, and the
    // catch then removes the file.
    Upload done = upload;
    uploads_.erase(importId);
    try {
        return finishImportTarget(done.target, done.received);
    } catch (...) {
        discardImportTarget(done.target);
        throw;
    }
}

void ChunkedImports::cancel(const std::string& importId) {
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(importId);
    if (it == uploads_.end()) return;
    discardImportTarget(it->second.target);
    uploads_.erase(it);
}

ChunkedImports& chunkedImports() {
    static ChunkedImports imports;
    return imports;
}

}  // namespace orbisk
