#include "view/data_files.h"

#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/read_file.h"

namespace zarnit {
namespace {

// Far above the largest file of a picture that the machine can show (8 KB of bitmap, eight
// 1 KB screens), while a mislabelled file of any size cannot cause a huge allocation.
constexpr std::uintmax_t largest_data_file = 4 * 1024 * 1024;

}  // namespace

std::vector<std::uint8_t> load_data_file(const std::string& path) {
    std::error_code failure;
    std::uintmax_t size = std::filesystem::file_size(path, failure);
    if (!failure && size > largest_data_file) {
        throw error(path + ": " + std::to_string(size) +
                    " bytes, too large for a data file of zarnit");
    }
    return read_file_bytes(path);
}

std::size_t count_entries(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        throw error(path + ": empty, no cell to show");
    }
    return bytes.size();
}

void check_file_size(const std::string& path, const std::vector<std::uint8_t>& bytes,
                     std::size_t expected, const std::string& what) {
    if (bytes.size() != expected) {
        throw error(path + ": " + std::to_string(bytes.size()) + " bytes, expected " +
                    std::to_string(expected) + " (" + what + ")");
    }
}

}  // namespace zarnit
