#include "common/output_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "common/error.h"

namespace zarnit {

namespace {

constexpr int max_link_depth = 40;
constexpr int max_name_attempts = 100;
constexpr std::size_t random_characters = 6;

std::string folder_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// The file that a final name stands for: symbolic links followed, the last one even when
/// what it names does not exist yet.
std::string resolve_links(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < max_link_depth; ++depth) {
        struct stat status;
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            return current;
        }
        link.resize(static_cast<std::size_t>(length));
        current = link.starts_with('/') ? link : folder_of(current) + link;
    }
    return current;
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

/// Creates a new empty file beside `target` for writing; the error names `shown`.
std::FILE* create_temporary(const std::string& target, const std::string& shown,
                            std::string& name) {
    struct stat status;
    bool replaces = stat(target.c_str(), &status) == 0;
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        name = temporary_name_for(target);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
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
            std::remove(name.c_str());
            errno = saved;
            throw error(system_message(shown));
        }
        return file;
    }
    errno = EEXIST;
    throw error(system_message(shown));
}

/// Keeps the file at `target` under a fresh name beside it. With `free_target` the final
/// name is left empty; otherwise it may still hold the file (a second link to it), ready to
/// be replaced by a rename.
std::string keep_aside(const std::string& target, bool free_target) {
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        std::string aside = temporary_name_for(target);
        if (link(target.c_str(), aside.c_str()) == 0) {
            if (free_target && unlink(target.c_str()) != 0) {
                int saved = errno;
                unlink(aside.c_str());
                errno = saved;
                return std::string();
            }
            return aside;
        }
        if (errno == EEXIST) {
            continue;
        }
        // Where the file system has no hard links, move the file itself.
        if (exists(aside)) {
            continue;
        }
        if (std::rename(target.c_str(), aside.c_str()) == 0) {
            return aside;
        }
        return std::string();
    }
    errno = EEXIST;
    return std::string();
}

}  // namespace

std::string temporary_name_for(const std::string& target) {
    std::string folder = folder_of(target);
    std::string name = target.substr(folder.size());
    std::string made;
    if (name.size() > random_characters + 1) {
        // ".", the start of the name, "~" and the random part: as long as the name.
        made = "." + name.substr(0, name.size() - random_characters - 2) + "~";
        for (std::size_t i = 0; i < random_characters; ++i) {
            made += random_character();
        }
    } else {
        // A short name is all random, and never the name itself.
        do {
            made.clear();
            for (std::size_t i = 0; i < std::max<std::size_t>(name.size(), 1); ++i) {
                made += random_character();
            }
        } while (made == name);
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
    one.target = resolve_links(path);
    struct stat status;
    if (stat(one.target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // A device or FIFO cannot be replaced; a folder is refused by the open.
        one.direct = true;
        one.placed = true;
        one.file = std::make_unique<output_file>(path);
    } else {
        std::FILE* file = create_temporary(one.target, path, one.temporary);
        one.file = std::make_unique<output_file>(path, file);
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
    one.target = resolve_links(path);
    one.external = true;
    struct stat status;
    if (stat(one.target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        // The program writes into the device itself; nothing can be kept aside.
        one.direct = true;
        one.placed = true;
    }
    m_entries.push_back(std::move(one));
}

void output_set::place_one(entry& one) {
    if (one.file) {
        one.file->close();
    }
    if (exists(one.target)) {
        one.aside = keep_aside(one.target, one.external);
        if (one.aside.empty()) {
            throw error(system_message(one.path));
        }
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
        }
    }
}

void output_set::commit() {
    place();
    m_committed = true;
    for (entry& one : m_entries) {
        if (!one.aside.empty()) {
            unlink(one.aside.c_str());
            one.aside.clear();
        }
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
    }
    m_entries.clear();
}

}  // namespace zarnit
