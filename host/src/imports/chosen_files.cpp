#include "imports/chosen_files.hpp"

#include <mutex>
#include <set>

namespace orbisk {
namespace {

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

std::set<std::string>& chosen() {
    static std::set<std::string> paths;
    return paths;
}

}  // namespace

void rememberChosenFile(const std::string& path) {
    std::lock_guard guard(lock());
    chosen().insert(path);
}

bool wasChosenFile(const std::string& path) {
    std::lock_guard guard(lock());
    return chosen().count(path) > 0;
}

}  // namespace orbisk
