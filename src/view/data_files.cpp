#include "view/data_files.h"

#include "common/error.h"
#include "common/read_file.h"

namespace zarnit {
namespace {

// Far above the largest file of a picture that the machine can show (8 KB of bitmap, eight
// 1 KB screens), while a mislabelled file of any size cannot cause a huge allocation.
constexpr std::size_t largest_data_file = 4 * 1024 * 1024;

}  // namespace

std::vector<std::uint8_t> load_data_file(const std::string& path) {
    // Regular files only, read no further than one byte past the limit: a device or a pipe
    // can neither block the reading nor feed it without end.
    std::vector<std::uint8_t> bytes = read_regular_file(path, largest_data_file + 1);
    if (bytes.size() > largest_data_file) {
        throw error(path + ": more than " + std::to_string(largest_data_file) +
                    " bytes, too large for a data file of zarnit");
    }
    return bytes;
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
