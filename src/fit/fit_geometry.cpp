/*
 * Derives the cell size, the logical pixel grid and the pixel shape of a fit from its mode and
 * size options, and refuses a size that is not made of whole cells.
 */
#include "fit/fit_geometry.h"

#include <string>

#include "common/c64.h"
#include "common/error.h"

namespace zarnit {
namespace {

bool is_escos(fit_mode mode) {
    return mode == fit_mode::escos_hires || mode == fit_mode::escos_multicolor;
}

bool has_wide_pixels(fit_mode mode) {
    return mode == fit_mode::multicolor || mode == fit_mode::fli ||
           mode == fit_mode::escos_multicolor;
}

}  // namespace

fit_geometry geometry_for(const fit_options& options) {
    fit_geometry g;
    bool escos = is_escos(options.mode);
    g.cell_width = escos ? sprite_width : char_width;
    g.cell_height = escos ? sprite_height : char_height;
    int width = options.width;
    int height = options.height;
    // Without --size, ESCOS takes 13 sprites across and 10 rows of them with halving, or 5
    // without.
    if (width == 0) {
        width = escos ? 13 * sprite_width : screen_width;
        height = escos ? (options.halve_width ? 10 : 5) * sprite_height : screen_height;
    }
    if (width % g.cell_width != 0 || height % g.cell_height != 0) {
        throw error("--size must be a whole number of " + std::to_string(g.cell_width) + " x " +
                    std::to_string(g.cell_height) + " cells in this mode");
    }
    g.pair_width = has_wide_pixels(options.mode) ? 2 : 1;
    g.file_width_factor = escos && options.halve_width ? 2 : 1;
    // A width of 320 becomes 160 logical pixels when pixels are paired.
    g.logical_width = width / g.pair_width;
    g.logical_height = height;
    g.interlaced = options.mode == fit_mode::mci || options.mode == fit_mode::asslace;
    g.pixel_aspect = pal_pixel_aspect * g.pair_width;
    // -e2 shows every sprite row on two raster lines.
    if (escos && !options.halve_width) {
        // Each pixel is twice as tall here, which in ESCOS multicolor cancels the doubling by
        // pair_width.
        g.pixel_aspect /= 2.0;
    }
    return g;
}

}  // namespace zarnit
