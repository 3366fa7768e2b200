/*
 * Builds new pictures out of rendered ones: the average of two frames, a picture with its border,
 * and a picture enlarged by a whole factor. The arguments stay unchanged, and the two functions
 * that change the size first allocate a filled picture of the final size, then set pixels in it.
 */
#include "view/view_picture.h"

#include "color/light_mix.h"
#include "color/palette.h"

namespace zarnit {
namespace {

constexpr int pal_border_left = 32;
constexpr int pal_border_right = 32;
constexpr int pal_border_top = 35;
constexpr int pal_border_bottom = 37;

rgb_image blank_picture(int width, int height, rgb fill) {
    rgb_image picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    return picture;
}

}  // namespace

rgb_image average_frames(const rgb_image& frame_1, const rgb_image& frame_2) {
    rgb_image mean = frame_1;
    for (std::size_t i = 0; i < mean.pixels.size(); ++i) {
        // The loop is bounded by frame_1's pixel count, so frame_2 needs at least as many pixels.
        mean.pixels[i] = mix_in_linear_light(mean.pixels[i], frame_2.pixels[i]);
    }
    return mean;
}

rgb_image add_border(const rgb_image& picture, int border_color) {
    // A 320 x 200 picture becomes 384 x 272.
    rgb_image framed = blank_picture(pal_border_left + picture.width + pal_border_right,
                                     pal_border_top + picture.height + pal_border_bottom,
                                     get_c64_rgb(border_color));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            framed.set(pal_border_left + x, pal_border_top + y, picture.at(x, y));
        }
    }
    return framed;
}

rgb_image enlarge(const rgb_image& picture, int scale) {
    rgb_image enlarged = blank_picture(picture.width * scale, picture.height * scale, {});
    for (int y = 0; y < enlarged.height; ++y) {
        for (int x = 0; x < enlarged.width; ++x) {
            // Integer division repeats pixels: at scale 3, columns 0 to 2 read column 0 and
            // columns 3 to 5 read column 1.
            enlarged.set(x, y, picture.at(x / scale, y / scale));
        }
    }
    return enlarged;
}

}  // namespace zarnit
