/*
 * Writes bytes, text and formatted output to a stdio stream and turns failed calls into errors
 * that name the path. The stream is either opened here or handed over already open. Since stdio
 * buffers, a write that succeeded may still fail later, so only a close() that returns normally
 * confirms the output.
 */
#include "common/output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "common/error.h"

namespace zarnit {

// Reads errno, so it has to be called before anything else can change it.
std::string system_message(const std::string& path) {
    return path + ": " + std::strerror(errno);
}

// Mode "wb" empties an existing file at once, before the first write.
output_file::output_file(std::string path) : m_path(std::move(path)) {
    m_file.reset(std::fopen(m_path.c_str(), "wb"));
    if (!m_file) {
        throw error(system_message(m_path));
    }
}

output_file::output_file(std::string shown_path, std::FILE* adopted, on_close closing)
    : m_path(std::move(shown_path)), m_file(adopted), m_closing(closing) {
    // The message uses m_path because shown_path has already been moved from.
    check(adopted != nullptr, m_path + ": no open file");
}

void output_file::write_bytes(std::span<const std::uint8_t> bytes) {
    if (!is_open()) {
        throw error(m_path + ": write after close");
    }
    // An empty span may hold no pointer at all, which fwrite must not be given.
    if (bytes.empty()) {
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size()) {
        throw error(system_message(m_path));
    }
}

void output_file::put(std::uint8_t byte) {
    if (!is_open()) {
        throw error(m_path + ": write after close");
    }
    if (std::fputc(byte, m_file.get()) == EOF) {
        throw error(system_message(m_path));
    }
}

void output_file::write_text(const std::string& text) {
    if (!is_open()) {
        throw error(m_path + ": write after close");
    }
    if (std::fwrite(text.data(), 1, text.size(), m_file.get()) != text.size()) {
        throw error(system_message(m_path));
    }
}

void output_file::printf(const char* format, ...) {
    if (!is_open()) {
        throw error(m_path + ": write after close");
    }
    std::va_list args;
    va_start(args, format);
    int written = std::vfprintf(m_file.get(), format, args);
    va_end(args);
    if (written < 0) {
        throw error(system_message(m_path));
    }
}

void output_file::close() {
    if (!m_file) {
        return;
    }
    // Released first, so that a second close() does nothing even when a step below throws.
    std::FILE* file = m_file.release();
    // fflush comes first because fsync covers only what has left stdio's buffer.
    bool flushed =
        std::fflush(file) == 0 && (m_closing == on_close::flush || ::fsync(::fileno(file)) == 0);
    // fclose runs even after a failure, to free the stream, and may change errno; the first
    // failure is the one to report.
    int saved_errno = errno;
    bool closed = std::fclose(file) == 0;
    if (!flushed || !closed) {
        if (!flushed) {
            errno = saved_errno;
        }
        throw error(system_message(m_path));
    }
}

// Takes an int so that a value too large is refused instead of cut: 256 would otherwise be written
// as 0.
void write_int(output_file& out, int value) {
    // Called for every byte written: the message is built only on failure.
    if (value < 0 || value > 255) {
        throw error(out.path() + ": value " + std::to_string(value) + " does not fit in a byte");
    }
    out.put(static_cast<std::uint8_t>(value));
}

}  // namespace zarnit
