/*
 * A POSIX file descriptor owned by one scope, and the step that hands one
 * over to a C stream. Closing keeps errno, so a caller can report the error
 * that made it give up.
 */
#pragma once

#include <cerrno>
#include <cstdio>
#include <utility>

#include <unistd.h>

namespace qx::platform {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) noexcept : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const noexcept { return m_fd; }
    bool isOpen() const noexcept { return m_fd >= 0; }
    int release() noexcept { return std::exchange(m_fd, -1); }
    void reset() noexcept
    {
        if (m_fd < 0)
            return;
        const int saved = errno;
        ::close(m_fd);
        errno = saved;
        m_fd = -1;
    }

private:
    int m_fd;
};

// A stream over the descriptor, which then belongs to the stream; null with
// errno set (and the descriptor closed) when it cannot be made.
inline std::FILE *openStream(UniqueFd fd, const char *mode) noexcept
{
    std::FILE *file = ::fdopen(fd.get(), mode);
    if (file)
        fd.release();
    return file;
}

} // namespace qx::platform
