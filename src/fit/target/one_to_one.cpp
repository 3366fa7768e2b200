/*
 * Handles a source that already has the written picture's size and so needs no scaling. The size
 * test has to come first, because the two readers index the source by the geometry alone, not by
 * its own size. One reader averages each logical pixel's span in linear light; the other wants
 * exact palette colours and gives up at the first pixel that fails.
 */
#include "fit/target/one_to_one.h"

#include <array>

#include "color/light_mix.h"
#include "color/palette.h"

namespace zarnit {
namespace {

// Source pixels side by side under one logical pixel: a pair width of 2 and a file factor of 2
// give 4.
int covered_width(const fit_geometry& geometry) {
    return geometry.pair_width * geometry.file_width_factor;
}

// The match is exact: a channel that is off by one gives no index.
std::optional<int> palette_index_of(rgb pixel) {
    std::uint32_t packed = static_cast<std::uint32_t>(pixel.r) << 16 |
                           static_cast<std::uint32_t>(pixel.g) << 8 |
                           static_cast<std::uint32_t>(pixel.b);
    for (int c = 0; c < 16; ++c) {
        if (palette[static_cast<std::size_t>(c)] == packed) {
            return c;
        }
    }
    return std::nullopt;
}

}  // namespace

bool takes_one_to_one(const rgb_image& source, const fit_options& options,
                      const fit_geometry& geometry) {
    return !options.scale_chosen &&
           source.width == geometry.picture_width() * geometry.file_width_factor &&
           source.height == geometry.picture_height();
}

rgb_image one_to_one_logical(const rgb_image& source, const fit_geometry& geometry) {
    int span = covered_width(geometry);
    if (span == 1) {
        // Each logical pixel is one pixel of the picture, and light's round trip gives every
        // channel value back.
        return source;
    }
    rgb_image out{geometry.logical_width, geometry.logical_height,
                  std::vector<rgb>(static_cast<std::size_t>(geometry.logical_width) *
                                   geometry.logical_height)};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            std::array<double, 3> light{};
            for (int k = 0; k < span; ++k) {
                // With a span of 4, logical pixel 3 reads columns 12 to 15.
                rgb p = source.at(x * span + k, y);
                light[0] += srgb_to_linear(p.r);
                light[1] += srgb_to_linear(p.g);
                light[2] += srgb_to_linear(p.b);
            }
            // The mean is taken in light, before encoding: black beside white gives about 188 a
            // channel, where averaging the sRGB values would give 128.
            out.set(x, y,
                    rgb{linear_to_srgb(light[0] / span), linear_to_srgb(light[1] / span),
                        linear_to_srgb(light[2] / span)});
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> exact_palette_pixels(const rgb_image& source,
                                                              const fit_geometry& geometry) {
    int span = covered_width(geometry);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(geometry.logical_width) *
                                  geometry.logical_height);
    for (int y = 0; y < geometry.logical_height; ++y) {
        for (int x = 0; x < geometry.logical_width; ++x) {
            rgb first = source.at(x * span, y);
            // A logical pixel holds one colour, so a mixed span rules out the whole picture, even
            // if each of its colours is in the palette.
            for (int k = 1; k < span; ++k) {
                if (!(source.at(x * span + k, y) == first)) {
                    return std::nullopt;
                }
            }
            std::optional<int> index = palette_index_of(first);
            if (!index) {
                return std::nullopt;
            }
            out[static_cast<std::size_t>(y) * geometry.logical_width + x] =
                static_cast<std::uint8_t>(*index);
        }
    }
    return out;
}

}  // namespace zarnit
