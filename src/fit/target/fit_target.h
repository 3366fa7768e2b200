// The fit's target: the source scaled, toned and seen in CIELAB on the mode's grid.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "color/lab_color.h"
#include "fit/target/shown_colors.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// A pixel's distances to the 16 palette colours. Made unset, so that a large table of them
/// is not filled twice: every entry is written before it is read.
struct palette_distances {
    palette_distances() {}  // user-provided: a vector's new entries are left unset
    std::array<float, 16> to;
};

/// The scaled source on the logical pixel grid, in CIELAB, with every pixel's nearest palette
/// colour worked out once. Distances to the palette are kept in a table for a picture of up
/// to 512 x 512 pixels, where it makes planning faster, and worked out when asked for in a
/// larger one, where the table would cost 64 bytes a pixel; both give the same values.
struct fit_target {
    int width = 0;
    int height = 0;
    std::vector<lab> pixels;
    std::vector<std::uint8_t> nearest;                  ///< the nearest palette colour
    std::vector<palette_distances> distance_table;      ///< kept distances, or none
    /// How each palette colour looks where it is shown (see shown_colors), in CIELAB and
    /// in sRGB; all distances are to these.
    std::array<lab, 16> colors{};
    std::array<rgb, 16> colors_rgb{};

    int index(int x, int y) const { return y * width + x; }
    /// CIE76 delta E from pixel p to palette colour c.
    float distance(std::size_t p, int c) const {
        return distance_table.empty() ? delta_e76(pixels[p], colors[c]) : distance_table[p].to[c];
    }
};

/// The target of a scaled picture, against the colours as shown (by default zarnit's
/// palette as it is).
fit_target make_target(const rgb_image& scaled);
fit_target make_target(const rgb_image& scaled, const std::array<rgb, 16>& shown);

/// Makes `target` the target of wanted CIELAB values, against the same shown colours as
/// `like`. It reuses the target's memory, so that planning round after round costs no
/// fresh allocation.
void retarget(fit_target& target, const std::vector<lab>& wanted, const fit_target& like);

}  // namespace zarnit
