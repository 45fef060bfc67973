#pragma once
// A failed update step. Its text is what the editor shows the author.
#include <stdexcept>

namespace orbisk::updater {

class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orbisk::updater
