/*
 * Builds two kinds of error message for picture files and copies packed RGB bytes into an
 * rgb_image.
 */
#include "picture/reader_support.h"

#include <algorithm>

#include "common/error.h"

namespace zarnit {

void throw_unreadable(const std::string& path, const char* format, const std::string& reason) {
    std::string one_line = reason;
    std::replace(one_line.begin(), one_line.end(), '\n', ' ');
    throw error(path + ": cannot read " + format + " picture: " + one_line);
}

void throw_not_supported(const std::string& path) {
    throw error(path + ": not supported");
}

rgb_image rgb_image_from_bytes(int width, int height, std::span<const std::uint8_t> bytes) {
    rgb_image picture;
    picture.width = width;
    picture.height = height;
    // Both factors are widened first, so the product is not formed in int.
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Has to precede the loop, which indexes unchecked; a 2 by 3 picture needs 18 bytes, and bytes
    // beyond those are ignored.
    check(bytes.size() >= picture.pixels.size() * 3, "picture bytes shorter than the picture");
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
    return picture;
}

}  // namespace zarnit
