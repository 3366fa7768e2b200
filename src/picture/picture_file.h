#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace zarnit {

/// A picture file (or a picture in memory) open for reading; closed when the object goes, on
/// every path.
/// Only regular files are opened: a directory or a pipe is refused at once, so reading
/// never blocks.
class picture_file {
public:
    explicit picture_file(const std::string& path);
    /// Reads a picture held in memory, named `name` in messages. The bytes must outlive the
    /// object.
    picture_file(const std::string& name, std::span<const std::uint8_t> bytes);

    const std::string& path() const { return m_path; }
    std::FILE* stream() const { return m_file.get(); }
    std::int64_t size() const { return m_size; }
    /// Puts the read position back to the first byte.
    void rewind();

private:
    struct closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string m_path;
    std::unique_ptr<std::FILE, closer> m_file;
    std::int64_t m_size = 0;
};

}  // namespace zarnit
