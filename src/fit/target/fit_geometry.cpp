/*
 * Turns the chosen mode and size into the grid the fit works on: the mode's row gives the cell and
 * pixel sizes, and the picture size, once checked against the cells, is divided down to logical
 * pixels.
 */
#include "fit/target/fit_geometry.h"

#include <string>

#include "common/c64.h"
#include "common/error.h"
#include "modes/mode_table.h"

namespace zarnit {

fit_geometry geometry_for(const fit_options& options) {
    fit_geometry g;
    const mode_row& mode = mode_row_of(options.mode, options.halve_width);
    bool escos = mode.escos;
    g.cell_width = mode.cell_width;
    g.cell_height = mode.cell_height;
    int width = options.width;
    int height = options.height;
    // Only the width is tested: a zero width replaces the height too, whatever it held.
    if (width == 0) {
        width = escos ? 13 * sprite_width : screen_width;
        height = escos ? (options.halve_width ? 10 : 5) * sprite_height : screen_height;
    }
    if (width % g.cell_width != 0 || height % g.cell_height != 0) {
        throw error("--size must be a whole number of " + std::to_string(g.cell_width) + " x " +
                    std::to_string(g.cell_height) + " cells in this mode");
    }
    g.pair_width = mode.pixel_width;
    g.file_width_factor = escos && options.halve_width ? 2 : 1;
    g.logical_width = width / g.pair_width;
    g.logical_height = height;
    g.interlaced = mode.interlace;
    // A pair width of 2 gives 1.873; where the halving below applies, 0.9365 again.
    g.pixel_aspect = pal_pixel_aspect * g.pair_width;
    // -e2 shows every sprite row on two raster lines.
    if (escos && !options.halve_width) {
        g.pixel_aspect /= 2.0;
    }
    return g;
}

}  // namespace zarnit
