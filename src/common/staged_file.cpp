/*
 * The constructor picks one of two routes: a regular or new file gets a temporary of its own,
 * anything else is opened directly and leaves m_temporary empty. write() adds to the stream,
 * finish() flushes and closes it, and commit() renames the temporary over m_target. An empty
 * m_temporary tells the later steps that there is nothing to sync, rename or unlink.
 */
#include "common/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/output_set.h"

namespace zarnit {
namespace {

constexpr int name_attempts = 100;

}  // namespace

// m_target copies m_path, not the parameter, which has been moved from by then; this relies on
// m_path being declared first.
staged_file::staged_file(std::string path) : m_path(std::move(path)), m_target(m_path) {
    struct stat status;
    bool exists = ::stat(m_path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        throw error(system_message(m_path));
    }
    if (exists && !S_ISREG(status.st_mode)) {
        m_file.reset(std::fopen(m_path.c_str(), "wb"));
        if (!m_file) {
            throw error(system_message(m_path));
        }
        return;
    }
    if (exists) {
        // A file that could not be written in place is not replaced either.
        if (::access(m_path.c_str(), W_OK) != 0) {
            throw error(system_message(m_path));
        }
        std::error_code failure;
        // Renaming onto a symbolic link would replace the link itself, so the target becomes the
        // file behind it.
        std::filesystem::path resolved = std::filesystem::canonical(m_path, failure);
        if (!failure) {
            m_target = resolved.string();
        }
    }
    for (int attempt = 0; attempt < name_attempts && !m_file; ++attempt) {
        std::string candidate = temporary_name_for(m_target);
        if (candidate == m_target) {
            continue;  // a one-character name drew itself
        }
        // O_EXCL makes the call fail with EEXIST when the name is taken, so no existing file is
        // ever opened here; only that error leads to another attempt.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw error(system_message(m_path));
        }
        m_temporary = candidate;
        // The replacement keeps the permissions of the file it replaces.
        if (exists) {
            ::fchmod(fd, status.st_mode & 07777);
        }
        m_file.reset(::fdopen(fd, "wb"));
        if (!m_file) {
            int saved = errno;
            ::close(fd);
            errno = saved;
            throw error(system_message(m_path));
        }
    }
    if (!m_file) {
        throw error(m_path + ": no free temporary name in its folder");
    }
}

staged_file::~staged_file() {
    m_file.reset();
    if (!m_committed && !m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
}

void staged_file::write(const void* data, std::size_t size) {
    if (!m_file) {
        throw error(m_path + ": write after the file was finished");
    }
    if (std::fwrite(data, 1, size, m_file.get()) != size) {
        throw error(system_message(m_path));
    }
}

void staged_file::finish() {
    if (!m_file) {
        return;
    }
    // fclose ends the stream even when it fails, so ownership is given up first and the destructor
    // cannot close it twice.
    std::FILE* file = m_file.release();
    // Some file systems report a full disk only when the data reach it.
    bool written = std::fflush(file) == 0 && (m_temporary.empty() || ::fsync(::fileno(file)) == 0);
    // fclose may overwrite errno, and the earlier flush or sync failure is the one to report.
    int saved = errno;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        if (!written) {
            errno = saved;
        }
        throw error(system_message(m_path));
    }
}

void staged_file::commit() {
    finish();
    if (!m_committed && !m_temporary.empty() &&
        std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        throw error(system_message(m_path));
    }
    // Set only after a successful rename: until then the destructor still removes the temporary,
    // afterwards a second commit() renames nothing.
    m_committed = true;
}

}  // namespace zarnit
