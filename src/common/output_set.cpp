#include "common/output_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "common/distinct_files.h"
#include "common/error.h"

namespace zarnit {

namespace {

constexpr int max_name_attempts = 100;
constexpr std::size_t random_characters = 6;
// The longest file name that the common file systems take.
constexpr std::size_t longest_file_name = 255;

std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

char random_character() {
    static constexpr char characters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // One generator a thread: the studio names temporary files from several threads at once.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof characters - 2);
    return characters[pick(generator)];
}

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

/// Creates a new empty file beside `target` for writing, under a name that `row` removes on
/// a signal; the error names `shown`.
std::FILE* create_temporary(const std::string& target, const std::string& shown, std::string& name,
                            cleanup_row& row) {
    struct stat status;
    bool replaces = stat(target.c_str(), &status) == 0;
    // A file that could not be written in place is not replaced either.
    if (replaces && access(target.c_str(), W_OK) != 0) {
        throw error(system_message(shown));
    }
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        name = temporary_name_for(target);
        row.remove_file(name);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            row.clear();
            if (errno == EEXIST) {
                continue;
            }
            throw error(system_message(shown));
        }
        // A replaced file keeps its permissions.
        if (replaces) {
            fchmod(fd, status.st_mode & 07777);
        }
        std::FILE* file = fdopen(fd, "wb");
        if (!file) {
            int saved = errno;
            ::close(fd);
            unlink(name.c_str());
            row.clear();
            errno = saved;
            throw error(system_message(shown));
        }
        return file;
    }
    errno = EEXIST;
    throw error(system_message(shown));
}

}  // namespace

std::string temporary_name_for(const std::string& target) {
    std::string folder = folder_of(target);
    std::string name = target.substr(folder.size());
    std::size_t room = longest_file_name - random_characters - 2;
    std::string made = "." + name.substr(0, room) + ".";
    for (std::size_t i = 0; i < random_characters; ++i) {
        made += random_character();
    }
    return folder + made;
}

output_set::~output_set() {
    roll_back();
}

output_file& output_set::open(const std::string& path) {
    check(!m_committed, path + ": output set already committed");
    entry one;
    one.path = path;
    one.target = link_target(path);
    one.cleanup = std::make_unique<cleanup_row>();
    struct stat status;
    if (stat(one.target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            throw error(system_message(path));
        }
        // A device or FIFO cannot be replaced.
        one.direct = true;
        one.placed = true;
        one.file = std::make_unique<output_file>(path);
    } else {
        std::FILE* file = create_temporary(one.target, path, one.temporary, *one.cleanup);
        one.file = std::make_unique<output_file>(path, file, output_file::on_close::sync);
    }
    m_entries.push_back(std::move(one));
    return *m_entries.back().file;
}

void output_set::write(const std::string& path, std::span<const std::uint8_t> bytes) {
    output_file& file = open(path);
    file.write_bytes(bytes);
    file.close();
}

void output_set::expect(const std::string& path) {
    check(!m_committed, path + ": output set already committed");
    entry one;
    one.path = path;
    one.target = link_target(path);
    one.external = true;
    one.cleanup = std::make_unique<cleanup_row>();
    struct stat status;
    if (stat(one.target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // The program writes into the device itself; nothing can be kept aside.
        one.direct = true;
        one.placed = true;
    }
    m_entries.push_back(std::move(one));
}

void output_set::keep_aside(entry& one) {
    // The name the new file goes to is freed only for another program, which should create a
    // new file there rather than write into the one kept aside.
    bool free_target = one.external;
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        std::string aside = temporary_name_for(one.target);
        // From here a signal puts back whatever is at `aside`.
        one.cleanup->undo_placement(one.temporary, one.target, aside);
        if (link(one.target.c_str(), aside.c_str()) == 0) {
            if (free_target && unlink(one.target.c_str()) != 0) {
                int saved = errno;
                unlink(aside.c_str());
                one.cleanup->remove_file(one.temporary);
                errno = saved;
                throw error(system_message(one.path));
            }
            one.aside = aside;
            return;
        }
        int saved = errno;
        if (saved == EEXIST || exists(aside)) {
            continue;
        }
        // Where the file system has no hard links, move the file itself.
        if (std::rename(one.target.c_str(), aside.c_str()) == 0) {
            one.aside = aside;
            return;
        }
        saved = errno;
        one.cleanup->remove_file(one.temporary);
        errno = saved;
        throw error(system_message(one.path));
    }
    errno = EEXIST;
    throw error(system_message(one.path));
}

void output_set::place_one(entry& one) {
    if (one.file) {
        one.file->close();
    }
    if (exists(one.target)) {
        keep_aside(one);
    } else {
        one.cleanup->undo_placement(one.temporary, one.target, "");
    }
    if (!one.temporary.empty()) {
        if (std::rename(one.temporary.c_str(), one.target.c_str()) != 0) {
            int saved = errno;
            if (!one.aside.empty() && !exists(one.target)) {
                std::rename(one.aside.c_str(), one.target.c_str());
            } else if (!one.aside.empty()) {
                unlink(one.aside.c_str());
            }
            one.aside.clear();
            one.cleanup->remove_file(one.temporary);
            errno = saved;
            throw error(system_message(one.path));
        }
        one.temporary.clear();
    }
    one.placed = true;
}

void output_set::place() {
    check(!m_committed, "output set already committed");
    for (entry& one : m_entries) {
        if (!one.placed) {
            place_one(one);
        } else if (one.file) {
            // A device written directly: what did not reach it is reported here.
            one.file->close();
        }
    }
}

void output_set::commit() {
    place();
    m_committed = true;
    for (entry& one : m_entries) {
        // The kept file goes first: a signal in between finds nothing to put back.
        if (!one.aside.empty()) {
            unlink(one.aside.c_str());
            one.aside.clear();
        }
        one.cleanup.reset();
    }
}

void output_set::roll_back() noexcept {
    if (m_committed) {
        return;
    }
    for (auto one = m_entries.rbegin(); one != m_entries.rend(); ++one) {
        one->file.reset();
        if (!one->temporary.empty()) {
            unlink(one->temporary.c_str());
        }
        if (one->placed && !one->direct) {
            if (!one->aside.empty()) {
                std::rename(one->aside.c_str(), one->target.c_str());
            } else {
                unlink(one->target.c_str());
            }
        }
        one->cleanup.reset();
    }
    m_entries.clear();
}

}  // namespace zarnit
