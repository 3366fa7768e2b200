/*
 * Draws a contact sheet of one source picture fitted in several bitmap modes. compare_picture
 * scales the source once as reference, runs the full fit for each mode, turns the result into
 * display colours with preview_picture and pastes it into a grid with its error below. All panels
 * share the reference's size, which both the grid and the error measure count on.
 */
#include "fit/compare_picture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "color/blurred_error.h"
#include "color/light_mix.h"
#include "common/c64.h"
#include "fit/bitmap_font.h"
#include "fit/target/shown_colors.h"
#include "modes/mode_table.h"

namespace zarnit {
namespace {

constexpr int panel_columns = 3;
constexpr int gap = 8;
constexpr int font_scale = 2;
// Height kept below each panel for its text; the gap is split by starting the text half a gap
// under the panel.
constexpr int label_height = font_height * font_scale + gap;

// Does no clipping, so the caller must make the canvas large enough for the panel at this
// position.
void paste(rgb_image& canvas, const rgb_image& panel, int x0, int y0) {
    for (int y = 0; y < panel.height; ++y) {
        for (int x = 0; x < panel.width; ++x) {
            canvas.set(x0 + x, y0 + y, panel.at(x, y));
        }
    }
}

}  // namespace

rgb_image preview_picture(const fit_result& result, fit_mode mode, display_palette palette) {
    display_colors colors = display_palette_colors(palette);
    const indexed_image& picture = result.zarnit_picture;
    rgb_image shown{picture.width(), picture.height(),
                    std::vector<rgb>(static_cast<std::size_t>(picture.width()) * picture.height())};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            rgb here = colors[picture.at(x, y) & 15];
            // The left neighbour is read from the fitted picture, not from `shown`, so a mix never
            // feeds into the next pixel. At x = 0 the second background stands in, or the pixel
            // itself if there is only one.
            if (mode == fit_mode::mci) {
                // The leftmost pixel of frame 2 shows its background.
                int left = x > 0                             ? picture.at(x - 1, y)
                           : result.zarnit_colors.size() > 1 ? result.zarnit_colors[1]
                                                             : picture.at(x, y);
                here = mix_in_linear_light(colors[left & 15], here);
            } else if (mode == fit_mode::asslace) {
                here = mix_in_linear_light(here, colors[0]);
            }
            shown.set(x, y, here);
        }
    }
    return shown;
}

rgb_image compare_picture(const rgb_image& source, const fit_options& options) {
    // Hires at full width gives the reference the full pixel grid, whatever mode and halving the
    // caller asked for.
    fit_options hires = options;
    hires.mode = fit_mode::hires;
    hires.halve_width = false;
    rgb_image reference = scaled_source(source, hires, geometry_for(hires));
    int w = reference.width;
    int h = reference.height;
    // Every bitmap mode: those of character cells.
    std::vector<const mode_row*> compared_modes;
    for (const mode_row& row : mode_rows()) {
        if (!row.escos && !is_character_mode(row.kind)) {
            compared_modes.push_back(&row);
        }
    }
    // Rounds up, counting the source as a panel: six panels give (6 + 2) / 3 = 2 rows, seven give
    // 3.
    int panel_rows =
        (1 + static_cast<int>(std::size(compared_modes)) + panel_columns - 1) / panel_columns;
    rgb_image canvas{panel_columns * (w + gap) + gap, panel_rows * (h + label_height) + gap, {}};
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, rgb{0, 0, 0});
    const rgb white{255, 255, 255};
    // Panels fill the grid row by row: index 4 lands in column 1 of row 1, both counted from 0.
    auto place = [&](int index, const rgb_image& panel, const std::string& label) {
        int x0 = gap + (index % panel_columns) * (w + gap);
        int y0 = gap + (index / panel_columns) * (h + label_height);
        paste(canvas, panel, x0, y0);
        draw_text(canvas, x0, y0 + h + gap / 2, label, white, font_scale);
    };
    place(0, reference, "source");
    int index = 1;
    for (const mode_row* m : compared_modes) {
        fit_options one = options;
        one.mode = m->kind;
        one.halve_width = false;
        fit_result result = fit_picture(source, one);
        rgb_image shown = preview_picture(result, m->kind, options.palette);
        // Leaves the FLI columns that cannot show the picture's colours out of the error, which
        // would otherwise count against the mode.
        int first_column = m->kind == fit_mode::fli ? fli_bug_columns * char_width : 0;
        char label[32];
        // Writes at most 31 characters and the final zero; a longer label is cut off.
        std::snprintf(label, sizeof label, "%s %.2f", std::string(m->options).c_str(),
                      blurred_error(reference, shown, first_column));
        place(index++, shown, label);
    }
    return canvas;
}

}  // namespace zarnit
