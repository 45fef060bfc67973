// Drives the host's export archive and preview server for the benchmark scripts in bench/.
//   orbisk_bench zip <package folder> [threads]   writes the archive beside the folder
//   orbisk_bench serve <folder>                    prints the port, serves until stdin closes
//   orbisk_bench import-path <project.json> <file>     copies the file into the project as the dialog path does
//   orbisk_bench import-chunks <project.json> <file>   sends it in 4 MiB base64 chunks (the bridge fallback)
//   orbisk_bench import-raw <project.json> <file>      sends it in 4 MiB raw chunks as the window's import scheme does
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include <fstream>
#include <vector>

#include "app/command_registry.hpp"
#include "core/command_context.hpp"
#include "core/studio_error.hpp"
#include "imports/chunked_import.hpp"
#include "imports/path_import.hpp"
#include "export/zip_archive.hpp"
#include "pictures/picture_commands.hpp"
#include "pictures/picture_work.hpp"
#include "preview/preview_server.hpp"

// The page's side of a chunk (btoa), done quickly so that the figure is the host's.
static void encodeChunk(const unsigned char* bytes, std::size_t size, std::string& out) {
    // The standard base64 alphabet, indexed by a 6-bit value from 0 to 63.
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    // The caller passes the same string for every chunk, so its storage can be reused.
    out.resize((size + 2) / 3 * 4);
    char* write = out.data();
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3, write += 4) {
        // Three bytes are packed into 24 bits and cut into four 6-bit indexes. The bytes 4D 61 6E
        // give 19, 22, 5 and 46, which is "TWFu".
        const unsigned n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        write[0] = alphabet[n >> 18];
        write[1] = alphabet[(n >> 12) & 63];
        write[2] = alphabet[(n >> 6) & 63];
        write[3] = alphabet[n & 63];
    }
    // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group:
    // the single byte 4D gives "TQ==". A full 4 MiB chunk leaves a remainder of one, so its text
    // ends in "==" and is a complete base64 text of its own, not a slice of a longer one.
    if (i < size) {
        const unsigned n = (bytes[i] << 16) | (i + 1 < size ? bytes[i + 1] << 8 : 0);
        write[0] = alphabet[n >> 18];
        write[1] = alphabet[(n >> 12) & 63];
        write[2] = i + 1 < size ? alphabet[(n >> 6) & 63] : '=';
        write[3] = '=';
    }
}

int main(int argc, char** argv) {
    // Without arguments the mode is empty, matches no branch and ends at the usage text. A known
    // mode with too few arguments ends there too.
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "zip" && argc >= 3) {
            unsigned threads = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 0;
            auto started = std::chrono::steady_clock::now();
            std::string archive = orbisk::zipExportFolder(argv[2], threads);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            rusage usage{};
            // On Linux ru_maxrss is in kilobytes and is the peak of the whole process so far, not
            // of the timed span. Each run therefore measures a single mode.
            getrusage(RUSAGE_SELF, &usage);
            std::printf("seconds=%.3f peak_rss_kb=%ld archive=%s\n", seconds, usage.ru_maxrss, archive.c_str());
            return 0;
        }
        if ((mode == "import-path" || mode == "import-chunks" || mode == "import-raw") && argc >= 4) {
            const std::string project = argv[2];
            const std::string source = argv[3];
            auto started = std::chrono::steady_clock::now();
            std::uint64_t size = 0;
            if (mode == "import-path") {
                orbisk::CommandContext context;
                size = orbisk::importAssetFromPath(project, source, "bench-path.bin", context).sizeBytes;
            } else {
                const orbisk::CommandTable table = orbisk::buildCommandTable();
                // Sends a request through the command table, wrapped under "request" as the
                // commands expect. A failed outcome becomes an exception, so the import stops
                // there and the handler at the end of main prints the text and returns 1.
                auto call = [&](const char* name, orbisk::Json request) {
                    auto outcome = table.dispatch(name, {{"request", std::move(request)}});
                    if (!outcome.ok) throw orbisk::StudioError::filesystem(outcome.error);
                    return outcome.value;
                };
                const bool raw = mode == "import-raw";
                // The id from this first call ties the later append and finish calls to the same
                // import, so the order is begin, append for each chunk, finish.
                const std::string id = call("begin_asset_import", {{"projectPath", project}, {"fileName", raw ? "bench-raw.bin" : "bench-chunks.bin"}})["importId"];
                std::ifstream in(source, std::ios::binary);
                std::vector<char> chunk(4 * 1024 * 1024);
                std::string text;
                std::uint64_t offset = 0;
                // The last read usually comes up short and sets the stream's fail state, yet
                // gcount still holds the bytes it got, so that part is processed too. A 10 MiB
                // file passes as 4, 4 and 2 MiB; the next read gets nothing and ends the loop.
                while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
                    const auto n = static_cast<std::size_t>(in.gcount());
                    if (raw) {
                        // Raw chunks skip the command table and its JSON. The offset returned here
                        // is handed in with the next chunk, so the chunks must go in file order.
                        offset = orbisk::chunkedImports().appendBytes(id, offset, chunk.data(), n);
                        continue;
                    }
                    // Encoding falls inside the timed span, so its cost is part of the reported
                    // seconds.
                    encodeChunk(reinterpret_cast<const unsigned char*>(chunk.data()), n, text);
                    call("append_asset_import", {{"importId", id}, {"base64Chunk", text}});
                }
                // The size comes from the host's answer, not from the bytes counted while reading.
                size = call("finish_asset_import", {{"importId", id}})["sizeBytes"];
            }
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("seconds=%.3f peak_rss_kb=%ld bytes=%llu\n", seconds, usage.ru_maxrss, static_cast<unsigned long long>(size));
            return 0;
        }
        if (mode == "make-jpeg" && argc >= 6) {  // <path> <width> <height> <seed>: a smooth, detailed test panorama
            const int w = std::stoi(argv[3]), h = std::stoi(argv[4]), seed = std::stoi(argv[5]);
            // Three bytes a pixel, row by row without padding. The cast comes first so that the
            // product is computed in size_t and does not overflow int for a large picture.
            orbisk::RgbPicture p{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    std::uint8_t* q = p.rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
                    // Red rises from left to right and the seed shifts it, wrapping at 256. With w
                    // = 1024, x = 512 and seed = 1 it is 127 + 37 = 164.
                    q[0] = static_cast<std::uint8_t>((x * 255 / w + seed * 37) & 255);
                    // Green rises from top to bottom, with 60 added on alternate 64-pixel squares.
                    // Raising the seed by one swaps the light and dark squares.
                    q[1] = static_cast<std::uint8_t>((y * 255 / h + ((x / 64 + y / 64 + seed) % 2) * 60) & 255);
                    // Blue is a pattern of 8-pixel blocks; the cast keeps the low eight bits.
                    q[2] = static_cast<std::uint8_t>(((x ^ y) >> 3) + seed * 11);
                }
            }
            std::ofstream(argv[2], std::ios::binary) << orbisk::encodeJpeg(p, 92);
            return 0;
        }
        if (mode == "pictures" && argc >= 5) {  // <project.json> <parallel> <relative path>...
            nlohmann::json pictures = nlohmann::json::array();
            for (int i = 4; i < argc; ++i) pictures.push_back({{"relativePath", argv[i]}});
            orbisk::CommandContext context;
            const auto start = std::chrono::steady_clock::now();
            const nlohmann::json answer = orbisk::makePanoramaPictures({{"projectPath", argv[2]}, {"pictures", pictures}}, context,
                                                                       {static_cast<unsigned>(std::stoul(argv[3])), ""});
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            int failed = 0;
            // A picture that fails is marked with "error" in the answer, so failures are counted
            // here and any of them makes the exit status 1.
            for (const auto& p : answer["pictures"]) failed += p.contains("error") ? 1 : 0;
            // The clock has already stopped, so removing the output is not part of the figure.
            orbisk::discardPanoramaPictures(answer["outputDir"].get<std::string>());
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("seconds=%.3f peak_rss_kb=%ld failed=%d\n", seconds, usage.ru_maxrss, failed);
            return failed ? 1 : 0;
        }
        if (mode == "serve" && argc >= 3) {
            auto server = orbisk::PreviewServer::start(argv[2]);
            std::printf("%u\n", server->port());
            // Output to a pipe is buffered in full, so without the flush a waiting script would
            // not see the port while the server runs.
            std::fflush(stdout);
            char buffer[256];
            // Input is read and thrown away. End of input or a read error ends the loop, and the
            // server is released when main returns.
            while (::read(0, buffer, sizeof buffer) > 0) {
            }
            return 0;
        }
    } catch (const orbisk::StudioError& e) {
        std::cerr << e.text() << "\n";
        return 1;
    }
    // Status 2 means no mode ran, while 1 means that one ran and failed.
    std::cerr << "usage: orbisk_bench zip <folder> [threads] | serve <folder>\n";
    return 2;
}
