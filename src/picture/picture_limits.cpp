/*
 * Refuses a picture size outside the limits by throwing an error that states it.
 */
#include "picture/picture_limits.h"

#include "common/error.h"

namespace zarnit {

void check_picture_size(const std::string& path, std::int64_t width, std::int64_t height) {
    std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        throw error(path + ": picture has no pixels (" + size + ")");
    }
    // With both sides tested first, the product is at most 16384 x 16384 and cannot overflow.
    // 16384 x 4096 just passes; 16384 x 4097 does not.
    if (width > max_picture_side || height > max_picture_side ||
        width * height > max_picture_pixels) {
        throw error(path + ": picture too large (" + size + " pixels; at most " +
                    std::to_string(max_picture_side) + " a side and " +
                    std::to_string(max_picture_pixels) + " in all)");
    }
}

}  // namespace zarnit
