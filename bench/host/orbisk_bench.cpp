// Drives the host's export archive and preview server for the benchmark scripts in bench/.
//   orbisk_bench zip <package folder> [threads]   writes the archive beside the folder
//   orbisk_bench serve <folder>                    prints the port, serves until stdin closes
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/studio_error.hpp"
#include "export/zip_archive.hpp"
#include "preview/preview_server.hpp"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "zip" && argc >= 3) {
            unsigned threads = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 0;
            auto started = std::chrono::steady_clock::now();
            std::string archive = orbisk::zipExportFolder(argv[2], threads);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("seconds=%.3f peak_rss_kb=%ld archive=%s\n", seconds, usage.ru_maxrss, archive.c_str());
            return 0;
        }
        if (mode == "serve" && argc >= 3) {
            auto server = orbisk::PreviewServer::start(argv[2]);
            std::printf("%u\n", server->port());
            std::fflush(stdout);
            char buffer[256];
            while (::read(0, buffer, sizeof buffer) > 0) {
            }
            return 0;
        }
    } catch (const orbisk::StudioError& e) {
        std::cerr << e.text() << "\n";
        return 1;
    }
    std::cerr << "usage: orbisk_bench zip <folder> [threads] | serve <folder>\n";
    return 2;
}
