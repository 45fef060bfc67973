#include "export/zip_archive.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/studio_error.hpp"
#include "core/text.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// Files are cut into blocks at fixed offsets and each block is deflated on its own, primed with the
// 32 KiB before it, and ended with a sync flush (the file's last block finishes the stream). The blocks
// join into one ordinary Deflate stream, and since the cuts never depend on the thread count, neither
// do the archive's bytes.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kDictionarySize = 32 * 1024;
constexpr int kLevel = 6;
// Beyond this many threads the writer, not the compressors, sets the pace; the cap also bounds memory
// (a few megabytes per thread).
constexpr unsigned kMaxThreads = 48;

// 1980-01-01 00:00:00 in MS-DOS form.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint32_t kUnixMode = 0100644;

struct FileEntry {
    fs::path path;
    std::string name;
    std::uint64_t size = 0;
};

struct Block {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    std::size_t length = 0;
    bool last = false;
};

struct BlockResult {
    bool done = false;
    std::string data;
    uLong crc = 0;
    std::string error;
};

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string entryName(const fs::path& folder, const fs::path& file) {
    std::string name;
    for (const fs::path& part : file.lexically_relative(folder)) {
        if (!name.empty()) name += '/';
        name += part.string();
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    return lossyUtf8(name);
}

// Depth-first: each folder's files in byte order of their names, then its sub-folders, the last in
// that order first. Links to files are archived with their target's bytes; links to folders are not
// followed (a link to an ancestor would never end), and anything that is not a regular file
// (a pipe would block the export forever) is left out.
std::vector<FileEntry> collectFiles(const fs::path& folder) {
    std::vector<FileEntry> files;
    std::vector<fs::path> stack{folder};
    while (!stack.empty()) {
        fs::path current = std::move(stack.back());
        stack.pop_back();
        std::error_code ec;
        fs::directory_iterator it(current, ec), end;
        if (ec) throw StudioError::fromSystem(ec);
        std::vector<fs::path> children;
        for (; it != end; it.increment(ec)) {
            if (ec) throw StudioError::fromSystem(ec);
            children.push_back(it->path());
        }
        std::sort(children.begin(), children.end(),
                  [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
        for (const fs::path& child : children) {
            struct stat link {};
            if (::lstat(child.c_str(), &link) != 0) continue;
            if (S_ISDIR(link.st_mode)) {
                stack.push_back(child);
                continue;
            }
            struct stat target {};
            if (::stat(child.c_str(), &target) != 0 || !S_ISREG(target.st_mode)) continue;
            files.push_back({child, entryName(folder, child), static_cast<std::uint64_t>(target.st_size)});
        }
    }
    return files;
}

class DeflatePipeline {
public:
    DeflatePipeline(const std::vector<FileEntry>& files, unsigned threads) : files_(files) {
        for (std::size_t f = 0; f < files.size(); ++f) {
            firstBlock_.push_back(blocks_.size());
            std::uint64_t offset = 0;
            do {
                std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, files[f].size - offset));
                blocks_.push_back({f, offset, length, offset + length >= files[f].size});
                offset += length;
            } while (offset < files[f].size);
        }
        firstBlock_.push_back(blocks_.size());
        results_.resize(blocks_.size());
        // Enough blocks in flight to keep every thread busy while the writer catches up, and no more:
        // memory stays a few megabytes per thread whatever the file sizes.
        window_ = 2 * static_cast<std::size_t>(threads) + 2;
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }

    ~DeflatePipeline() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        workCv_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    std::size_t firstBlockOf(std::size_t file) const { return firstBlock_[file]; }
    std::size_t endBlockOf(std::size_t file) const { return firstBlock_[file + 1]; }
    std::size_t lengthOf(std::size_t block) const { return blocks_[block].length; }

    // Waits until block `k` is compressed; the result stays valid until release(k).
    const BlockResult& wait(std::size_t k) {
        std::unique_lock<std::mutex> lock(mutex_);
        doneCv_.wait(lock, [&] { return results_[k].done; });
        return results_[k];
    }

    void release(std::size_t k) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::string().swap(results_[k].data);
            released_ = k + 1;
        }
        workCv_.notify_all();
    }

    void recordError(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (firstError_.empty()) firstError_ = text;
    }
    std::string firstError() {
        std::lock_guard<std::mutex> lock(mutex_);
        return firstError_;
    }

private:
    void work() {
        z_stream stream{};
        bool ready = deflateInit2(&stream, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        std::string input(kDictionarySize + kBlockSize, '\0');
        while (true) {
            std::size_t k;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                workCv_.wait(lock, [&] { return stopping_ || next_ >= blocks_.size() || next_ < released_ + window_; });
                if (stopping_ || next_ >= blocks_.size()) break;
                k = next_++;
            }
            BlockResult result;
            if (!ready) {
                result.error = "The compressor could not be started";
            } else {
                compress(stream, input, blocks_[k], result);
            }
            result.done = true;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                results_[k] = std::move(result);
            }
            doneCv_.notify_all();
        }
        if (ready) deflateEnd(&stream);
    }

    void compress(z_stream& stream, std::string& input, const Block& block, BlockResult& result) {
        const FileEntry& file = files_[block.file];
        std::size_t dictionary = static_cast<std::size_t>(std::min<std::uint64_t>(kDictionarySize, block.offset));
        std::size_t wanted = dictionary + block.length;
        int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            result.error = osErrorMessage(errno);
            return;
        }
        std::size_t got = 0;
        while (got < wanted) {
            ssize_t n = ::pread(fd, input.data() + got, wanted - got, static_cast<off_t>(block.offset - dictionary + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.error = osErrorMessage(errno);
                break;
            }
            if (n == 0) {
                result.error = "The file " + pathText(file.path) + " changed while the archive was written";
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        if (!result.error.empty()) return;

        const Bytef* data = reinterpret_cast<const Bytef*>(input.data() + dictionary);
        result.crc = crc32_z(0, data, block.length);
        deflateReset(&stream);
        if (dictionary > 0) deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(dictionary));
        result.data.resize(deflateBound(&stream, block.length) + 64);
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(block.length);
        std::size_t produced = 0;
        const int flush = block.last ? Z_FINISH : Z_SYNC_FLUSH;
        while (true) {
            if (produced == result.data.size()) result.data.resize(result.data.size() * 2);
            stream.next_out = reinterpret_cast<Bytef*>(result.data.data() + produced);
            stream.avail_out = static_cast<uInt>(result.data.size() - produced);
            int rc = deflate(&stream, flush);
            produced = result.data.size() - stream.avail_out;
            if (rc == Z_STREAM_END) break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                result.error = "Deflate failed";
                return;
            }
            if (flush == Z_SYNC_FLUSH && stream.avail_in == 0 && stream.avail_out > 0) break;
        }
        result.data.resize(produced);
    }

    const std::vector<FileEntry>& files_;
    std::vector<Block> blocks_;
    std::vector<std::size_t> firstBlock_;
    std::vector<BlockResult> results_;
    std::size_t window_ = 2;
    std::vector<std::thread> workers_;

    std::mutex mutex_;
    std::condition_variable workCv_;
    std::condition_variable doneCv_;
    std::size_t next_ = 0;
    std::size_t released_ = 0;
    bool stopping_ = false;
    std::string firstError_;
};

// One archive entry as a libzip source that hands over the entry's already deflated blocks in order,
// so that libzip writes them as they are (it recompresses nothing whose method it is told).
struct EntrySource {
    DeflatePipeline* pipeline;
    std::uint64_t size;
    std::size_t block;
    std::size_t end;
    const BlockResult* current = nullptr;  // block `block`, once compressed
    std::size_t position = 0;
    uLong crc = 0;
    bool finished = false;
    zip_error_t error{};
};

zip_int64_t entryCallback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<EntrySource*>(userdata);
    switch (command) {
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
            st->size = source->size;
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            if (source->finished) {
                st->valid |= ZIP_STAT_CRC;
                st->crc = static_cast<zip_uint32_t>(source->crc);
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_READ: {
            while (source->block < source->end) {
                if (!source->current) {
                    const BlockResult& result = source->pipeline->wait(source->block);
                    if (!result.error.empty()) {
                        source->pipeline->recordError(result.error);
                        zip_error_set(&source->error, ZIP_ER_READ, 0);
                        return -1;
                    }
                    source->current = &result;
                }
                const BlockResult& result = *source->current;
                std::size_t available = result.data.size() - source->position;
                if (available > 0) {
                    std::size_t n = static_cast<std::size_t>(std::min<zip_uint64_t>(available, length));
                    std::memcpy(data, result.data.data() + source->position, n);
                    source->position += n;
                    return static_cast<zip_int64_t>(n);
                }
                std::size_t blockLength = source->pipeline->lengthOf(source->block);
                source->crc = crc32_combine(source->crc, result.crc, static_cast<z_off_t>(blockLength));
                source->current = nullptr;
                source->pipeline->release(source->block);
                ++source->block;
                source->position = 0;
            }
            source->finished = true;
            return 0;
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&source->error, data, length);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&source->error);
            delete source;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// Where libzip writes the archive: a temporary file beside it, renamed over it at the end, written
// through a large buffer (libzip hands over a few kilobytes at a time, and a system call for each
// would make the one writing thread the bottleneck of the whole export).
class ArchiveSink {
public:
    explicit ArchiveSink(fs::path target) : target_(std::move(target)), buffer_(4 << 20) { zip_error_init(&error_); }
    ~ArchiveSink() {
        discard();
        zip_error_fini(&error_);
    }

    const std::string& failure() const { return failure_; }

    static zip_int64_t callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* sink = static_cast<ArchiveSink*>(userdata);
        switch (command) {
            case ZIP_SOURCE_STAT:  // there is no earlier archive to read: start a new one
                zip_error_set(&sink->error_, ZIP_ER_READ, ENOENT);
                return -1;
            case ZIP_SOURCE_BEGIN_WRITE: return sink->begin();
            case ZIP_SOURCE_WRITE: return sink->write(static_cast<const char*>(data), length);
            case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(sink->position_);
            case ZIP_SOURCE_SEEK_WRITE: {
                zip_int64_t offset = zip_source_seek_compute_offset(sink->position_, sink->end_, data, length, &sink->error_);
                if (offset < 0 || !sink->flush()) return -1;
                sink->position_ = static_cast<std::uint64_t>(offset);
                return 0;
            }
            case ZIP_SOURCE_COMMIT_WRITE: return sink->commit();
            case ZIP_SOURCE_ROLLBACK_WRITE:
                sink->discard();
                return 0;
            case ZIP_SOURCE_REMOVE:
                if (::unlink(sink->target_.c_str()) != 0 && errno != ENOENT) return sink->systemFailure(ZIP_ER_REMOVE);
                return 0;
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&sink->error_, data, length);
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            default:  // nothing is ever read back
                zip_error_set(&sink->error_, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }

private:
    zip_int64_t systemFailure(int code) {
        const int number = errno;
        if (failure_.empty()) failure_ = osErrorMessage(number);
        zip_error_set(&error_, code, number);
        return -1;
    }

    zip_int64_t begin() {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, ".%08x.part", random());
            temporary_ = target_;
            temporary_ += suffix;
            fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ < 0) {
            temporary_.clear();
            return systemFailure(ZIP_ER_TMPOPEN);
        }
        position_ = end_ = 0;
        return 0;
    }

    zip_int64_t write(const char* data, zip_uint64_t length) {
        // The buffer holds one run of bytes at [bufferStart_, bufferStart_ + used_).
        if (used_ > 0 && position_ != bufferStart_ + used_ && !flush()) return -1;
        if (used_ == 0) bufferStart_ = position_;
        if (used_ + length > buffer_.size() && !flush()) return -1;
        if (used_ == 0) bufferStart_ = position_;
        if (length > buffer_.size()) {
            if (!writeAt(data, length, position_)) return -1;
        } else {
            std::memcpy(buffer_.data() + used_, data, length);
            used_ += length;
        }
        position_ += length;
        end_ = std::max(end_, position_);
        return static_cast<zip_int64_t>(length);
    }

    bool writeAt(const char* data, std::size_t length, std::uint64_t offset) {
        while (length > 0) {
            ssize_t n = ::pwrite(fd_, data, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                systemFailure(ZIP_ER_WRITE);
                return false;
            }
            data += n;
            length -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    bool flush() {
        if (used_ == 0) return true;
        bool ok = writeAt(buffer_.data(), used_, bufferStart_);
        used_ = 0;
        return ok;
    }

    zip_int64_t commit() {
        if (!flush()) return -1;
        // An archive replaced in place keeps the permissions it had.
        struct stat earlier {};
        if (::stat(target_.c_str(), &earlier) == 0) ::fchmod(fd_, earlier.st_mode & 07777);
        int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) return systemFailure(ZIP_ER_WRITE);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) return systemFailure(ZIP_ER_RENAME);
        temporary_.clear();
        return 0;
    }

    void discard() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
        used_ = 0;
    }

    fs::path target_;
    fs::path temporary_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uint64_t bufferStart_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;
    zip_error_t error_{};
    std::string failure_;
};

std::string libzipMessage(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

}  // namespace

fs::path archivePathFor(const fs::path& packageFolder) {
    fs::path folder = packageFolder;
    // A trailing separator, "." or ".." still names a folder: find its real last name.
    while (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
    if (folder.filename() == "." || folder.filename() == ".." || folder.filename().empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(folder, ec).lexically_normal();
        if (!ec) folder = absolute;
        while (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
    }
    const std::string name = folder.filename().string();
    const std::string archiveName = (!name.empty() && isValidUtf8(name) ? name : std::string("tour")) + ".zip";
    return folder.parent_path() / archiveName;
}

std::string zipExportFolder(const fs::path& packageFolder, unsigned threads) {
    const fs::path archivePath = archivePathFor(packageFolder);
    const std::vector<FileEntry> files = collectFiles(packageFolder);
    if (files.empty()) throw StudioError::filesystem("The package folder holds no files to archive");

    // Written into a temporary file beside the archive and renamed at the end, so a failed export
    // leaves any earlier archive as it was.
    ArchiveSink sink(archivePath);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* output = zip_source_function_create(ArchiveSink::callback, &sink, &error);
    zip_t* archive = output ? zip_open_from_source(output, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (output) zip_source_free(output);
        throw StudioError::filesystem(message);
    }
    zip_error_fini(&error);

    if (threads == 0) threads = usableCores();
    threads = std::min(threads, kMaxThreads);
    DeflatePipeline pipeline(files, threads);
    auto fail = [&](std::string message) {
        zip_discard(archive);
        return StudioError::filesystem(std::move(message));
    };
    for (std::size_t f = 0; f < files.size(); ++f) {
        auto* state = new EntrySource{&pipeline, files[f].size, pipeline.firstBlockOf(f), pipeline.endBlockOf(f)};
        zip_error_init(&state->error);
        zip_source_t* source = zip_source_function(archive, entryCallback, state);
        if (!source) {
            zip_error_fini(&state->error);
            delete state;
            throw fail(libzipMessage(archive));
        }
        zip_int64_t index = zip_file_add(archive, files[f].name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            throw fail(libzipMessage(archive) + ": " + files[f].name);
        }
        auto entry = static_cast<zip_uint64_t>(index);
        if (zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, kUnixMode << 16) != 0 ||
            zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0) != 0) {
            throw fail(libzipMessage(archive));
        }
    }
    if (zip_close(archive) != 0) {
        std::string message = pipeline.firstError();
        if (message.empty()) message = sink.failure();
        throw fail(message.empty() ? libzipMessage(archive) : message);
    }
    return pathText(archivePath);
}

}  // namespace orbisk
