#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "picture/rgb_image.h"

namespace zarnit {

/// Shows a pixel as (r, g, b) in test failure messages.
inline void PrintTo(const rgb& pixel, std::ostream* out) {
    *out << '(' << int{pixel.r} << ", " << int{pixel.g} << ", " << int{pixel.b} << ')';
}

}  // namespace zarnit

namespace zarnit::testing_support {

/// A PNG to write with libpng: the rows exactly as stored (packed below 8 bits, big-endian
/// for 16 bits), plus an optional palette and tRNS chunk.
struct png_fixture {
    int width = 0;
    int height = 0;
    int color_type = 0;  ///< PNG_COLOR_TYPE_*
    int bit_depth = 8;
    std::vector<std::uint8_t> rows;
    std::vector<rgb> palette;
    std::vector<std::uint8_t> transparency;  ///< tRNS data; written when not empty
    bool interlaced = false;
};
void write_test_png(const std::string& path, const png_fixture& png);

/// A JPEG written with libjpeg at quality 100; `components` is 3 (RGB), 1 (grey) or 4 (CMYK).
void write_test_jpeg(const std::string& path, int width, int height, int components,
                     const std::vector<std::uint8_t>& samples, bool progressive = false);

/// A GIF written with giflib: palette (a power of two entries, 2-256), one frame of indices
/// in row order, optionally interlaced, with a local instead of a global colour table, or
/// with a transparent index in a graphics control extension.
struct gif_fixture {
    int width = 0;
    int height = 0;
    std::vector<rgb> palette;
    std::vector<std::uint8_t> indices;
    bool interlaced = false;
    bool local_palette = false;
    int transparent_index = -1;
};
void write_test_gif(const std::string& path, const gif_fixture& gif);

/// The bytes of a BMP file with a 40-byte header (or another `header_size` with zeroed
/// extra fields), `palette` entries as B, G, R, 0 and the rows exactly as given (already
/// padded, stored in file order).
struct bmp_fixture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bits_per_pixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t header_size = 40;
    std::vector<rgb> palette;
    std::vector<std::uint32_t> masks;  ///< red, green, blue (, alpha) after the 40 bytes
    std::vector<std::uint8_t> rows;
};
std::vector<std::uint8_t> bmp_bytes(const bmp_fixture& bmp);

/// A PNG chunk: length, type, data and CRC.
std::vector<std::uint8_t> png_chunk(const std::string& type, const std::vector<std::uint8_t>& data);

}  // namespace zarnit::testing_support
