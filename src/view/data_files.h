#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zarnit {

/// The whole content of one of zarnit's data files. A missing or unreadable file, and one far
/// larger than any that zarnit writes, end with a message naming the file.
std::vector<std::uint8_t> load_data_file(const std::string& path);

/// The number of entries in a file of one byte per entry; an empty file is refused, since
/// every picture has at least one cell.
std::size_t count_entries(const std::string& path, const std::vector<std::uint8_t>& bytes);

/// Refuses a file that does not hold exactly `expected` bytes; `what` says what they are
/// ("1000 cells of 8 bytes").
void check_file_size(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::size_t expected, const std::string& what);

}  // namespace zarnit
