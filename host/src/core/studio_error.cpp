/*
 * Composes an error's full text once, in the constructor, so what() can return a pointer into the
 * object without building anything. Operating-system failures all pass through filesystem() and so
 * share its prefix.
 */
#include "core/studio_error.hpp"

#include <cstring>

namespace orbisk {

StudioError::StudioError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {
    switch (kind_) {
        case Kind::EmptyPath: text_ = "Project path is empty"; break;
        case Kind::NotJson: text_ = "Project file must use a .json extension during the MVP"; break;
        case Kind::Filesystem: text_ = "Filesystem error: " + message_; break;
        case Kind::InvalidAsset: text_ = "Invalid imported asset contents: " + message_; break;
    }
}

std::string osErrorMessage(int errnum) {
    char buffer[256];
    // GNU strerror_r may return a static string rather than fill the buffer.
    const char* description = strerror_r(errnum, buffer, sizeof buffer);
    std::string text = description ? description : "Unknown error";
    // For error 2 on Linux this typically gives "No such file or directory (os error 2)".
    return text + " (os error " + std::to_string(errnum) + ")";
}

StudioError StudioError::fromErrno(int errnum) { return filesystem(osErrorMessage(errnum)); }

StudioError StudioError::fromSystem(const std::error_code& code) {
    // Only these two categories hold errno numbers here; a code from another category would get an
    // unrelated description, so its own message is used.
    if (code.category() == std::system_category() || code.category() == std::generic_category()) {
        return fromErrno(code.value());
    }
    return filesystem(code.message());
}

}  // namespace orbisk
