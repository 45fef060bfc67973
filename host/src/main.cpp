// Orbisk Studio: the desktop host.
#include <cstring>

#include "shell/application.hpp"

// Looks for an exact --automation among the arguments, then hands them all to runApplication,
// whose result is returned.
int main(int argc, char** argv) {
    orbisk::shell::StartOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
    }
    return orbisk::shell::runApplication(argc, argv, options);
}
