/*
 * Brings a picture to a requested grid of logical pixels. The scale kind first settles two things,
 * which part of the source is used and how large it becomes; one resampling pass then does both,
 * tone is adjusted on the result, and a letterbox canvas is made only when the content leaves part
 * of the grid uncovered. Stretching takes neither branch, so the whole source goes to the whole
 * grid.
 */
#include "fit/target/picture_scaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/error.h"
#include "fit/target/tone_adjust.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>

namespace zarnit {
namespace {

struct crop {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Packs the cropped area into a tight RGB byte buffer, because the resizer works on raw bytes, and
// unpacks its output again. The area must lie inside the source.
rgb_image resample(const rgb_image& source, crop area, int width, int height) {
    std::vector<unsigned char> in(static_cast<std::size_t>(area.width) * area.height * 3);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            rgb p = source.at(area.x + x, area.y + y);
            unsigned char* out = &in[(static_cast<std::size_t>(y) * area.width + x) * 3];
            out[0] = static_cast<unsigned char>(p.r);
            out[1] = static_cast<unsigned char>(p.g);
            out[2] = static_cast<unsigned char>(p.b);
        }
    }
    std::vector<unsigned char> out(static_cast<std::size_t>(width) * height * 3);
    // The two zero strides mean rows without padding, as packed above. Clamping repeats the edge
    // pixels, so the filter mixes no foreign colour into the borders.
    int ok = stbir_resize_uint8_srgb_edgemode(in.data(), area.width, area.height, 0, out.data(),
                                              width, height, 0, 3, STBIR_ALPHA_CHANNEL_NONE, 0,
                                              STBIR_EDGE_CLAMP);
    check(ok != 0, "resampling failed");
    rgb_image result{width, height, std::vector<rgb>(static_cast<std::size_t>(width) * height)};
    for (std::size_t i = 0; i < result.pixels.size(); ++i) {
        result.pixels[i] = rgb{out[3 * i], out[3 * i + 1], out[3 * i + 2]};
    }
    return result;
}

// The floor of 1 keeps an extremely wide or tall picture from rounding to an empty side.
int rounded_at_least_one(double v) {
    return std::max(1, static_cast<int>(std::lround(v)));
}

}  // namespace

rgb_image scale_picture(const rgb_image& source, const scale_request& request) {
    check(source.width > 0 && source.height > 0, "the picture is empty");
    double source_aspect = static_cast<double>(source.width) / source.height;
    // Counts displayed proportions, with source pixels taken as square: a 160 x 200 grid with
    // pixel aspect 2 gives 160 * 2 / 200 = 1.6.
    double target_aspect = request.width * request.pixel_aspect / request.height;
    crop area{0, 0, source.width, source.height};
    int content_width = request.width;
    int content_height = request.height;
    if (request.kind == scale_kind::fill) {
        // For a target of 1.6, a 400 x 200 source keeps 200 * 1.6 = 320 columns, starting at
        // column 40.
        if (source_aspect > target_aspect) {
            area.width =
                std::min(source.width, rounded_at_least_one(source.height * target_aspect));
            area.x = (source.width - area.width) / 2;
        } else {
            area.height =
                std::min(source.height, rounded_at_least_one(source.width / target_aspect));
            area.y = (source.height - area.height) / 2;
        }
    } else if (request.kind == scale_kind::fit) {
        // The same source fitted to 160 x 200 gets 200 * 1.6 / 2 = 160 rows, which leaves bars of
        // 20 rows above and below.
        if (source_aspect > target_aspect) {
            content_height =
                std::min(request.height,
                         rounded_at_least_one(request.height * target_aspect / source_aspect));
        } else {
            content_width = std::min(
                request.width, rounded_at_least_one(request.width * source_aspect / target_aspect));
        }
    }
    rgb_image content = resample(source, area, content_width, content_height);
    adjust_tone(content, request.tone);
    if (content_width == request.width && content_height == request.height) {
        return content;
    }
    rgb_image canvas{request.width, request.height,
                     std::vector<rgb>(static_cast<std::size_t>(request.width) * request.height,
                                      request.letterbox)};
    // With an odd remainder the right or bottom bar is one pixel wider.
    int x0 = (request.width - content_width) / 2;
    int y0 = (request.height - content_height) / 2;
    for (int y = 0; y < content_height; ++y) {
        for (int x = 0; x < content_width; ++x) {
            canvas.set(x0 + x, y0 + y, content.at(x, y));
        }
    }
    return canvas;
}

}  // namespace zarnit
