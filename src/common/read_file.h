#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarnit {

/// The whole content of a file; throws an error naming the file when it cannot be read.
std::vector<std::uint8_t> read_file_bytes(const std::string& path);

}  // namespace zarnit
