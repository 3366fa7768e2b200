#include "picture/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/error.h"

namespace zarnit {

picture_file::picture_file(const std::string& path) : m_path(path) {
    // O_NONBLOCK keeps open() from waiting for a writer when the name is a FIFO.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw error(system_message(path));
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        throw error(system_message(path));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            throw error(system_message(path));
        }
        throw error(path + ": not a regular file");
    }
    m_file.reset(::fdopen(fd, "rb"));
    if (!m_file) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        throw error(system_message(path));
    }
    m_size = status.st_size;
}

picture_file::picture_file(const std::string& name, std::span<const std::uint8_t> bytes)
    : m_path(name), m_size(static_cast<std::int64_t>(bytes.size())) {
    if (bytes.empty()) {
        throw error(name + ": empty file");
    }
    // Opened for reading only, so the buffer is never written through the cast.
    m_file.reset(::fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"));
    if (!m_file) {
        throw error(system_message(name));
    }
}

void picture_file::rewind() {
    if (std::fseek(m_file.get(), 0, SEEK_SET) != 0) {
        throw error(system_message(m_path));
    }
}

}  // namespace zarnit
