/*
 * Reads files into byte vectors in two ways. One reads whatever fopen opens to its end; the other
 * opens a descriptor, lets only a regular file through, wraps it in a stream and reads up to a
 * limit. Error messages take their reason from errno, so it must survive any cleanup done before
 * the throw.
 */
#include "common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "common/error.h"

namespace zarnit {
namespace {

[[noreturn]] void throw_closing(int fd, const std::string& path) {
    // close() may change errno, which still has to name the first failure.
    int saved = errno;
    ::close(fd);
    errno = saved;
    throw error(system_message(path));
}

}  // namespace

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
    if (!file) {
        throw error(system_message(path));
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A short count means the end or a read error; ferror below tells which.
        if (n < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        throw error(system_message(path));
    }
    return bytes;
}

regular_file open_regular_file(const std::string& path) {
    // O_NONBLOCK keeps open() from waiting for a writer when the name is a FIFO.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw error(system_message(path));
    }
    struct stat status;
    // Asking the descriptor, not the path, checks the very file that was opened, even if the name
    // has since changed.
    if (::fstat(fd, &status) != 0) {
        throw_closing(fd, path);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            throw error(system_message(path));
        }
        throw error(path + ": not a regular file");
    }
    regular_file file;
    // On success the stream owns fd and closes it; on failure fd must still be closed here.
    file.stream.reset(::fdopen(fd, "rb"));
    if (!file.stream) {
        throw_closing(fd, path);
    }
    file.size = status.st_size;
    return file;
}

std::vector<std::uint8_t> read_regular_file(const std::string& path, std::size_t limit) {
    regular_file file = open_regular_file(path);
    std::vector<std::uint8_t> bytes;
    // The size only sets the reserve: a file of 5000 bytes with limit 101 reserves 101. The inner
    // min keeps a huge limit from turning negative in the cast, which would put clamp's upper
    // bound below its lower one.
    bytes.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(
        file.size, 0, static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)))));
    // A file that grows while it is read still stops at the limit.
    std::uint8_t buffer[65536];
    while (bytes.size() < limit) {
        std::size_t n =
            std::fread(buffer, 1, std::min(sizeof buffer, limit - bytes.size()), file.stream.get());
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (std::ferror(file.stream.get())) {
        throw error(system_message(path));
    }
    return bytes;
}

}  // namespace zarnit
