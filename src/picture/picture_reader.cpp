#include "picture/picture_reader.h"

#include <png.h>

#include <cstring>

#include "common/error.h"

namespace zarnit {

// FIXME: PNG only, through libpng's simplified API; JPEG, GIF and BMP still to come.
rgb_image read_picture(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        std::string message = path + ": " + image.message;
        png_image_free(&image);
        throw error(message);
    }
    if (image.format & PNG_FORMAT_FLAG_ALPHA) {
        png_image_free(&image);
        throw error(path + ": not supported");
    }
    image.format = PNG_FORMAT_RGB;
    rgb_image picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        std::string message = path + ": " + image.message;
        png_image_free(&image);
        throw error(message);
    }
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    }
    return picture;
}

}  // namespace zarnit
