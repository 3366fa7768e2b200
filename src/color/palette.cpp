#include "color/palette.h"

#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {

const std::array<std::uint32_t, 16> palette = {
    0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F,
    0x6F4F25, 0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595,
};

std::uint32_t get_c64_color(int index) {
    // Called for every pixel and palette entry: the message is built only on failure.
    if (index < 0 || index >= 16) {
        throw error("colour index " + std::to_string(index) + " out of range");
    }
    return palette[index];
}

rgb get_c64_rgb(int index) {
    return rgb_of_packed(get_c64_color(index));
}

rgb_image palette_colors(const indexed_image& picture) {
    rgb_image colored;
    colored.width = picture.width();
    colored.height = picture.height();
    colored.pixels.resize(static_cast<std::size_t>(colored.width) *
                          static_cast<std::size_t>(colored.height));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            colored.set(x, y, get_c64_rgb(picture.at(x, y)));
        }
    }
    return colored;
}

double calc_error(rgb pixel, std::uint32_t color) {
    int dr = pixel.r - static_cast<int>((color >> 16) & 0xFF);
    int dg = pixel.g - static_cast<int>((color >> 8) & 0xFF);
    int db = pixel.b - static_cast<int>(color & 0xFF);
    // The order of the operations is part of the result: it decides near ties.
    return ((dg * 0.587) * dg + (dr * 0.299) * dr) + (db * 0.114) * db;
}

int find_closest_color(rgb pixel) {
    int best = 0;
    double best_error = calc_error(pixel, get_c64_color(0));
    for (int i = 1; i < 16; ++i) {
        double e = calc_error(pixel, get_c64_color(i));
        if (e < best_error) {
            best = i;
            best_error = e;
        }
    }
    return best;
}

indexed_image convert_to_64_colors(const rgb_image& picture) {
    // Pictures repeat their colours, so the nearest colour of each distinct pixel value is
    // remembered in a small direct-mapped table; every pixel gets the same result as before.
    constexpr std::size_t cache_size = 4096;
    struct cached {
        std::uint32_t key = 0;  // packed RGB + 1, so that 0 marks an empty slot
        int color = 0;
    };
    std::vector<cached> cache(cache_size);
    indexed_image image(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            rgb pixel = picture.at(x, y);
            std::uint32_t packed = static_cast<std::uint32_t>(pixel.r) << 16 |
                                   static_cast<std::uint32_t>(pixel.g) << 8 |
                                   static_cast<std::uint32_t>(pixel.b);
            cached& slot = cache[(packed ^ (packed >> 12)) % cache_size];
            if (slot.key != packed + 1) {
                slot = {packed + 1, find_closest_color(pixel)};
            }
            image.set(x, y, slot.color);
        }
    }
    return image;
}

}  // namespace zarnit
