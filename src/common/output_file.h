#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace zarnit {

/// A data or text file being written. Opening creates or truncates it (mode 0666 less the
/// umask). Every failed write or close throws an error naming the file; the destructor
/// closes quietly, so a writer that throws still leaves its files closed with what was
/// written so far.
class output_file {
public:
    /// What close() does besides flushing: `sync` also waits until the data reach the disk,
    /// since some file systems report a full disk only then.
    enum class on_close { flush, sync };

    explicit output_file(std::string path);
    /// Takes over a file already open for writing; messages name `shown_path`.
    output_file(std::string shown_path, std::FILE* adopted, on_close closing = on_close::flush);

    /// Writes one byte.
    void put(std::uint8_t byte);
    /// Writes the bytes as given.
    void write_bytes(std::span<const std::uint8_t> bytes);
    /// Writes text exactly as given.
    void write_text(const std::string& text);
    /// printf-style text output.
    [[gnu::format(printf, 2, 3)]] void printf(const char* format, ...);
    /// Flushes and closes; throws when anything written did not reach the file.
    void close();

    const std::string& path() const { return m_path; }
    bool is_open() const { return m_file != nullptr; }
    /// The open stream, for writers that take one (null once closed).
    std::FILE* stream() const { return m_file.get(); }

private:
    struct closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string m_path;
    std::unique_ptr<std::FILE, closer> m_file;
    on_close m_closing = on_close::flush;
};

/// Writes `value` (0-255) as one byte; any other value is an internal error.
void write_int(output_file& out, int value);

}  // namespace zarnit
