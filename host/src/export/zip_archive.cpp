#include "export/zip_archive.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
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
#include "core/unique_fd.hpp"
#include "project_files/file_io.hpp"

namespace fs = std::filesystem;

namespace orbisk {
namespace {

// Files are cut into blocks at fixed offsets and each block is encoded on its own. A block that
// compresses is deflated primed with the 32 KiB before it and ended with a sync flush (the file's last
// block finishes the stream); a block that would not shrink (media are already compressed) is written
// as stored Deflate blocks, which costs a copy instead of a full compression pass for nothing. The
// blocks join into one ordinary Deflate stream, and since the cuts and each block's encoding depend
// only on the file's bytes, never on the thread count, neither do the archive's bytes.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::size_t kDictionarySize = 32 * 1024;
constexpr int kLevel = 6;
// Beyond this many threads the writer, not the compressors, sets the pace; the cap also bounds memory
// (a few megabytes per thread).
constexpr unsigned kMaxThreads = 48;
// Blocks smaller than this are always deflated: the test would cost more than it saves.
constexpr std::size_t kMinTestedBlock = 16 * 1024;
// Stored when a byte-frequency code could save less than this share of the block, and no repeated
// strings turn up in the probe: Deflate would gain under 1% there.
constexpr double kStoredEntropyBits = 7.92;
constexpr std::size_t kEntropySlice = 16 * 1024;
constexpr std::size_t kEntropySlices = 16;
constexpr std::size_t kProbeSize = 16 * 1024;

// 1980-01-01 00:00:00 in MS-DOS form.
constexpr std::uint16_t kDosTime = 0;
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint32_t kUnixMode = 0100644;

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

// A name that an extracting tool would place outside its target folder ("../..", say, from a file
// named `..\..\x` on disk) is refused rather than archived.
void checkEntryName(const std::string& name, const fs::path& file) {
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = std::string_view(name).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            throw StudioError::filesystem("Refusing to archive " + pathText(file) +
                                          ": its name would lead out of the folder the archive is unpacked into");
        }
        if (slash == std::string::npos) return;
        start = slash + 1;
    }
}

// Depth-first: each folder's files in byte order of their names, then its sub-folders, the last in
// that order first. A link is archived with its target's bytes only when that target is a regular
// file inside the package folder: nothing from elsewhere enters the archive, and links to folders are
// not followed (a link to an ancestor would never end). Anything that is not a regular file
// (a pipe would block the export forever) is left out.
std::vector<FileEntry> collectFiles(const fs::path& folder) {
    std::vector<FileEntry> files;
    std::error_code ec;
    const fs::path realFolder = fs::canonical(folder, ec);
    if (ec) throw StudioError::fromSystem(ec);
    std::vector<fs::path> stack{folder};
    while (!stack.empty()) {
        fs::path current = std::move(stack.back());
        stack.pop_back();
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
            fs::path source = child;
            struct stat target = link;
            if (S_ISLNK(link.st_mode)) {
                source = fs::canonical(child, ec);
                if (ec || source.lexically_relative(realFolder).empty() ||
                    *source.lexically_relative(realFolder).begin() == "..") {
                    continue;
                }
                if (::stat(source.c_str(), &target) != 0) continue;
            }
            if (!S_ISREG(target.st_mode)) continue;
            std::string name = entryName(folder, child);
            checkEntryName(name, child);
            files.push_back({source, std::move(name), static_cast<std::uint64_t>(target.st_size)});
        }
    }
    return files;
}

// Order-0 entropy of the bytes in bits per byte: what a code by byte frequencies alone would need.
double byteEntropy(const unsigned char* data, std::size_t length) {
    std::uint32_t counts[4][256] = {};
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < length; ++i) ++counts[0][data[i]];
    double bits = 0;
    for (int b = 0; b < 256; ++b) {
        const std::uint64_t n = std::uint64_t{counts[0][b]} + counts[1][b] + counts[2][b] + counts[3][b];
        if (n == 0) continue;
        const double p = static_cast<double>(n) / static_cast<double>(length);
        bits -= p * std::log2(p);
    }
    return bits;
}

// Whether a slice holds strings repeated within Deflate's reach, which byte frequencies do not show
// (random data repeated every few kilobytes, say): the share of positions where the 4 bytes there
// occurred before, found through a small hash table of last positions.
bool hasRepeats(const unsigned char* data, std::size_t length) {
    constexpr std::size_t kTable = 4096;
    std::int32_t last[kTable];
    std::fill(std::begin(last), std::end(last), -1);
    std::size_t hits = 0;
    for (std::size_t i = 0; i + 4 <= length; ++i) {
        std::uint32_t word;
        std::memcpy(&word, data + i, 4);
        const std::size_t h = (word * 2654435761u) >> 20;
        const std::int32_t previous = last[h];
        if (previous >= 0 && std::memcmp(data + previous, data + i, 4) == 0) ++hits;
        last[h] = static_cast<std::int32_t>(i);
    }
    return hits * 64 > length;  // more than about 1.5% of positions start a repeat
}

// The quick test each block gets before any compression work: byte frequencies in slices spread over
// the block (a compressible stretch as short as a slice shows up, where an average over the whole
// block could hide it), then repeated strings in two probes.
bool worthDeflating(const unsigned char* data, std::size_t length) {
    if (length < kMinTestedBlock) return true;
    const std::size_t slices = std::min<std::size_t>(kEntropySlices, length / kEntropySlice);
    const std::size_t stride = slices > 1 ? (length - kEntropySlice) / (slices - 1) : 0;
    for (std::size_t i = 0; i < slices; ++i) {
        if (byteEntropy(data + i * stride, kEntropySlice) < kStoredEntropyBits) return true;
    }
    const std::size_t probe = std::min(kProbeSize, length / 2);
    return hasRepeats(data + length / 4 - probe / 2, probe) || hasRepeats(data + 3 * length / 4 - probe / 2, probe);
}

// The block as stored Deflate blocks of at most 65535 bytes; the last one ends the stream when
// `last`. The stream is byte-aligned before (a sync flush or stored block ends every block) and after.
void appendStored(std::string& out, const unsigned char* data, std::size_t length, bool last) {
    constexpr std::size_t kMaxStored = 65535;
    out.reserve(out.size() + length + (length / kMaxStored + 1) * 5);
    std::size_t done = 0;
    do {
        const std::size_t n = std::min(kMaxStored, length - done);
        const bool final = last && done + n == length;
        const unsigned char header[5] = {static_cast<unsigned char>(final ? 1 : 0), static_cast<unsigned char>(n & 0xFF),
                                         static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(~n & 0xFF),
                                         static_cast<unsigned char>((~n >> 8) & 0xFF)};
        out.append(reinterpret_cast<const char*>(header), sizeof header);
        out.append(reinterpret_cast<const char*>(data + done), n);
        done += n;
    } while (done < length);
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
            // Kept for the next block: a fresh megabyte each time would cost page faults and zeroing.
            if (spare_.size() < window_) spare_.push_back(std::move(results_[k].data));
            results_[k].data = std::string();
            released_ = k + 1;
        }
        workCv_.notify_one();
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
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!spare_.empty()) {
                    result.data = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            result.data.clear();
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
        const UniqueFd fd(::open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd) {
            result.error = osErrorMessage(errno);
            return;
        }
        std::size_t got = 0;
        while (got < wanted) {
            ssize_t n = ::pread(fd.get(), input.data() + got, wanted - got, static_cast<off_t>(block.offset - dictionary + got));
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
        if (!result.error.empty()) return;

        const Bytef* data = reinterpret_cast<const Bytef*>(input.data() + dictionary);
        result.crc = libdeflate_crc32(0, data, block.length);
        if (!worthDeflating(data, block.length)) {
            appendStored(result.data, data, block.length, block.last);
            return;
        }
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
    std::vector<std::string> spare_;
    bool stopping_ = false;
};

// Little-endian fields of the zip records.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kMadeBy = (3 << 8) | 63;  // Unix, format version 6.3
constexpr std::uint16_t kNeeded = 20;               // Deflate
constexpr std::uint16_t kNeededZip64 = 45;
constexpr std::uint16_t kUtf8Name = 1 << 11;
// A file this close to 4 GiB may pass the limit once encoded (stored blocks add 5 bytes per 64 KiB),
// so its local header makes room for 64-bit sizes from the start.
constexpr std::uint64_t kLocalZip64From = kMax32 - (std::uint64_t{16} << 20);

bool isAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The archive file: written into a temporary file beside it with positioned writes (the encoded
// blocks go to the kernel as they are, without another copy), and renamed over it at the end, so a
// failed export leaves any earlier archive as it was.
class ArchiveFile {
public:
    explicit ArchiveFile(fs::path target) : target_(std::move(target)) {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, ".%08x.part", random());
            temporary_ = target_;
            temporary_ += suffix;
            fd_.reset(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (fd_ || errno != EEXIST) break;
        }
        if (!fd_) throw StudioError::fromErrno(errno);
    }
    ~ArchiveFile() {
        fd_.reset();
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }

    std::uint64_t size() const { return end_; }

    void append(const char* data, std::size_t length) {
        writeAt(data, length, end_);
        end_ += length;
    }
    void append(const std::string& bytes) { append(bytes.data(), bytes.size()); }

    void writeAt(const char* data, std::size_t length, std::uint64_t offset) {
        while (length > 0) {
            ssize_t n = ::pwrite(fd_.get(), data, length, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw StudioError::fromErrno(errno);
            data += n;
            length -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
    }

    void commit() {
        // An archive replaced in place keeps the permissions it had.
        struct stat earlier {};
        const bool replacing = ::lstat(target_.c_str(), &earlier) == 0;
        if (replacing) ::fchmod(fd_.get(), earlier.st_mode & 07777);
        if (int error = fd_.close()) throw StudioError::fromErrno(error);
        // The earlier archive goes first: renaming over it makes some file systems (ext4) write the
        // whole new archive out to the disk before the rename returns, seconds for a large package,
        // where a new name lets the kernel write it back in its own time.
        if (replacing && S_ISREG(earlier.st_mode)) ::unlink(target_.c_str());
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw StudioError::fromErrno(errno);
        temporary_.clear();
    }

private:
    fs::path target_;
    fs::path temporary_;
    UniqueFd fd_;
    std::uint64_t end_ = 0;
};

struct WrittenEntry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t offset = 0;
};

// Writes one entry: its local header (sizes and checksum filled in once the data is written, so no
// data descriptor follows), then its encoded blocks in order.
WrittenEntry writeEntry(ArchiveFile& archive, DeflatePipeline& pipeline, const FileEntry& file, std::size_t index) {
    WrittenEntry entry{file.name, 0, file.size, 0, archive.size()};
    const bool zip64 = file.size >= kLocalZip64From;
    const bool utf8 = !isAscii(file.name);
    std::string header;
    put32(header, 0x04034b50);
    put16(header, zip64 ? kNeededZip64 : kNeeded);
    put16(header, utf8 ? kUtf8Name : 0);
    put16(header, 8);  // Deflate
    put16(header, kDosTime);
    put16(header, kDosDate);
    put32(header, 0);  // checksum and sizes: patched below
    put32(header, zip64 ? kMax32 : 0);
    put32(header, zip64 ? kMax32 : 0);
    put16(header, static_cast<std::uint32_t>(file.name.size()));
    put16(header, zip64 ? 20 : 0);
    header += file.name;
    if (zip64) {
        put16(header, 0x0001);
        put16(header, 16);
        put64(header, 0);
        put64(header, 0);
    }
    archive.append(header);

    uLong crc = 0;
    for (std::size_t k = pipeline.firstBlockOf(index); k < pipeline.endBlockOf(index); ++k) {
        const BlockResult& result = pipeline.wait(k);
        if (!result.error.empty()) throw StudioError::filesystem(result.error);
        archive.append(result.data);
        entry.compressedSize += result.data.size();
        crc = crc32_combine(crc, result.crc, static_cast<z_off_t>(pipeline.lengthOf(k)));
        pipeline.release(k);
    }
    entry.crc = static_cast<std::uint32_t>(crc);
    if (!zip64 && entry.compressedSize >= kMax32) {
        throw StudioError::filesystem("The file " + pathText(file.path) + " grew too large to archive");
    }

    std::string patch;
    put32(patch, entry.crc);
    put32(patch, zip64 ? kMax32 : static_cast<std::uint32_t>(entry.compressedSize));
    put32(patch, zip64 ? kMax32 : static_cast<std::uint32_t>(entry.size));
    archive.writeAt(patch.data(), patch.size(), entry.offset + 14);
    if (zip64) {
        std::string sizes;
        put64(sizes, entry.size);
        put64(sizes, entry.compressedSize);
        archive.writeAt(sizes.data(), sizes.size(), entry.offset + 30 + file.name.size() + 4);
    }
    return entry;
}

// The central directory: 64-bit fields go into a Zip64 record only where a value does not fit.
void writeDirectory(ArchiveFile& archive, const std::vector<WrittenEntry>& entries) {
    const std::uint64_t start = archive.size();
    std::string directory;
    for (const WrittenEntry& e : entries) {
        std::string extra;
        if (e.size >= kMax32) put64(extra, e.size);
        if (e.compressedSize >= kMax32) put64(extra, e.compressedSize);
        if (e.offset >= kMax32) put64(extra, e.offset);
        const bool zip64 = !extra.empty() || e.size >= kLocalZip64From;
        put32(directory, 0x02014b50);
        put16(directory, kMadeBy);
        put16(directory, zip64 ? kNeededZip64 : kNeeded);
        put16(directory, isAscii(e.name) ? 0 : kUtf8Name);
        put16(directory, 8);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, e.crc);
        put32(directory, e.compressedSize >= kMax32 ? kMax32 : static_cast<std::uint32_t>(e.compressedSize));
        put32(directory, e.size >= kMax32 ? kMax32 : static_cast<std::uint32_t>(e.size));
        put16(directory, static_cast<std::uint32_t>(e.name.size()));
        put16(directory, extra.empty() ? 0 : static_cast<std::uint32_t>(extra.size() + 4));
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, kUnixMode << 16);
        put32(directory, e.offset >= kMax32 ? kMax32 : static_cast<std::uint32_t>(e.offset));
        directory += e.name;
        if (!extra.empty()) {
            put16(directory, 0x0001);
            put16(directory, static_cast<std::uint32_t>(extra.size()));
            directory += extra;
        }
        if (directory.size() >= (1 << 20)) {
            archive.append(directory);
            directory.clear();
        }
    }
    archive.append(directory);
    const std::uint64_t size = archive.size() - start;
    const std::uint64_t count = entries.size();

    std::string end;
    if (count >= 0xFFFF || start >= kMax32 || size >= kMax32) {
        const std::uint64_t record = archive.size();
        put32(end, 0x06064b50);
        put64(end, 44);
        put16(end, kMadeBy);
        put16(end, kNeededZip64);
        put32(end, 0);
        put32(end, 0);
        put64(end, count);
        put64(end, count);
        put64(end, size);
        put64(end, start);
        put32(end, 0x07064b50);
        put32(end, 0);
        put64(end, record);
        put32(end, 1);
    }
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, count >= 0xFFFF ? 0xFFFF : static_cast<std::uint32_t>(count));
    put16(end, count >= 0xFFFF ? 0xFFFF : static_cast<std::uint32_t>(count));
    put32(end, size >= kMax32 ? kMax32 : static_cast<std::uint32_t>(size));
    put32(end, start >= kMax32 ? kMax32 : static_cast<std::uint32_t>(start));
    put16(end, 0);  // comment
    archive.append(end);
}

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
    reportFileSizeLimitAsError();
    const fs::path archivePath = archivePathFor(packageFolder);
    const std::vector<FileEntry> files = collectFiles(packageFolder);
    if (files.empty()) throw StudioError::filesystem("The package folder holds no files to archive");

    ArchiveFile archive(archivePath);
    if (threads == 0) threads = usableCores();
    threads = std::min(threads, kMaxThreads);
    DeflatePipeline pipeline(files, threads);
    std::vector<WrittenEntry> entries;
    entries.reserve(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) entries.push_back(writeEntry(archive, pipeline, files[f], f));
    writeDirectory(archive, entries);
    archive.commit();
    return pathText(archivePath);
}

}  // namespace orbisk
