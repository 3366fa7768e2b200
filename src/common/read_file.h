#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zarnit {

/// The whole content of a file; throws an error naming the file when it cannot be read.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);

/// A file open for reading; closed when the object goes.
struct regular_file {
    struct closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, closer> stream;
    std::int64_t size = 0;  ///< the size when it was opened
};

/// Opens a regular file for reading. A directory, pipe, device or socket is refused at once
/// with a message naming the file, so that reading never blocks and never runs without end.
regular_file open_regular_file(const std::string& path);

/// At most the first `limit` bytes of a regular file (see open_regular_file); the caller
/// passes one more than it accepts to tell a file that is too long.
std::vector<std::uint8_t> read_regular_file(const std::string& path, std::size_t limit);

}  // namespace zarnit
