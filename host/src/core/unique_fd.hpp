#pragma once
// The one owning type for a POSIX file descriptor: closed exactly once, on destruction or close().
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orbisk {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Gives up ownership without closing.
    int release() { return std::exchange(fd_, -1); }
    // Closes the current descriptor (errors ignored) and takes fd.
    void reset(int fd = -1) {
        const int old = std::exchange(fd_, fd);
        if (old >= 0) ::close(old);
    }
    // Closes now and reports the result, for writers that must know the data reached the file:
    // 0, or the errno of the failed close. EINTR counts as closed (Linux has released the descriptor).
    int close() {
        const int old = release();
        if (old < 0) return 0;
        if (::close(old) != 0 && errno != EINTR) return errno;
        return 0;
    }

private:
    int fd_ = -1;
};

}  // namespace orbisk
