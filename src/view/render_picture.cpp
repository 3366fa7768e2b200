/*
 * Turns a loaded C64 picture into the RGB image that a viewer sees. render_picture builds the cell
 * layout, has the data sizes checked against it, and then picks a renderer by the ESCOS flag, the
 * interlace flag and the mode, in that order. The renderers work in palette indices, and
 * palette_colors converts their result last. The size check must come before drawing, and
 * layout_of before the size check, since the number of stored entries follows from the layout or
 * the map of unique cells.
 */
#include "view/render_picture.h"

#include <algorithm>
#include <set>

#include "color/palette.h"
#include "common/error.h"
#include "formats/raw_layout.h"
#include "view/escos_renderer.h"
#include "view/fli_renderer.h"
#include "view/hires_renderer.h"
#include "view/interlace_renderer.h"
#include "view/multicolor_renderer.h"
#include "view/overlay_renderer.h"
#include "view/swap_code.h"
#include "view/view_picture.h"

namespace zarnit {
namespace {

constexpr int sprite_row_bytes = sprite_width / 8;

/// The number of entries that the cells show: one per cell, or as many as the map names.
std::size_t entries_of(const c64_picture& picture, const cell_layout& layout) {
    if (picture.char_map.empty()) {
        return layout.entry_of_cell.size();
    }
    // Entries are numbered from 0, so the largest number in the map plus one is the count that
    // must be stored: a map of 0, 1, 1, 2 needs 3 entries. The return above keeps max_element away
    // from an empty map.
    return static_cast<std::size_t>(
               *std::max_element(picture.char_map.begin(), picture.char_map.end())) +
           1;
}

// Refuses a shortfall only; data longer than the cells need pass.
void check_size(const std::vector<std::uint8_t>& data, std::size_t least) {
    check(data.size() >= least, "zarnit-view: the picture's data do not fill its cells");
}

/// The renderers index the picture's data by its cells: refuse data too short for them.
void check_picture_data(const c64_picture& picture, const cell_layout& layout) {
    std::size_t entries = entries_of(picture, layout);
    std::size_t rows = static_cast<std::size_t>(layout.cell_height);
    if (picture.escos) {
        // An ESCOS cell is a sprite, so each of its pixel rows takes sprite_row_bytes bytes
        // instead of one, and its own colour comes from color_ram. No screen is passed to the
        // ESCOS renderers, so none is asked for here.
        check_size(picture.frames[0].bitmap, entries * rows * sprite_row_bytes);
        check_size(picture.color_ram, entries);
        return;
    }
    int frames = picture.interlace ? 2 : 1;
    for (int frame = 0; frame < frames; ++frame) {
        // One byte per pixel row of each entry: 1000 entries of 8 rows need 8000 bytes.
        check_size(picture.frames[frame].bitmap, entries * rows);
        if (picture.mode != display_mode::fli) {
            check_size(picture.frames[frame].screen, entries);
        }
    }
    if (picture.mode == display_mode::fli) {
        // The screen RAMs interleave the pixel rows of every stored entry.
        std::size_t stored = picture.color_ram.size();
        // The size must match exactly here, because where a row's data stand depends on how many
        // entries are stored, not on how many are shown. The count of stored entries is taken from
        // color_ram, which holds one value per entry.
        check(stored >= entries &&
                  picture.frames[0].screen.size() == fli_screen_ram_size(stored * rows),
              "zarnit-view: the picture's data do not fill its cells");
    } else if (picture.mode != display_mode::hires) {
        // Hires is left out because render_hires gets its colours from the screen alone.
        check_size(picture.color_ram, entries);
    }
}

// Passes a palette index through and ends with a message for one outside the palette, such as a
// negative number.
int shown_color(int color) {
    check(color >= 0 && color < palette_size, "zarnit-view: a picture without background colour");
    return color;
}

indexed_image render_hires_picture(const c64_picture& picture, const cell_layout& layout,
                                   const std::string& name) {
    indexed_image shown = render_hires(layout, picture.frames[0].bitmap, picture.frames[0].screen);
    // Either part alone leads on to the overlay, which needs both: with sprites but an empty swap
    // text, parse_swap_code ends with its "no raster routine" message.
    if (picture.overlay_sprites.empty() && picture.swap_code.empty()) {
        return shown;
    }
    std::string sprites_path = name + overlay_sprites_suffix;
    std::vector<sprite_block> blocks = split_sprite_blocks(picture.overlay_sprites, sprites_path);
    std::vector<raster_routine> routines =
        parse_swap_code(picture.swap_code, name + swap_code_suffix);
    draw_overlay_sprites(shown, blocks, routines, sprites_path);
    return shown;
}

/// FLI; files of paint programs may change the background from pixel row to pixel row.
indexed_image render_fli_picture(const c64_picture& picture, const cell_layout& layout,
                                 fli_bug_area bug_area) {
    const c64_frame& frame = picture.frames[0];
    int background = shown_color(frame.background);
    if (picture.line_backgrounds.empty()) {
        return render_fli(layout, frame.bitmap, frame.screen, picture.color_ram, background,
                          bug_area);
    }
    indexed_image shown(layout.width(), layout.height());
    // render_fli takes one background for the whole picture, so the picture is rendered once per
    // distinct colour and the matching rows are copied together. With line backgrounds 0, 6, 0 and
    // a frame background of 0 there are two renderings: row 1 comes from the one with 6, the other
    // rows from the one with 0.
    std::set<int> backgrounds(picture.line_backgrounds.begin(), picture.line_backgrounds.end());
    backgrounds.insert(background);  // for rows beyond the listed ones
    for (int line_background : backgrounds) {
        indexed_image with_it = render_fli(layout, frame.bitmap, frame.screen, picture.color_ram,
                                           shown_color(line_background), bug_area);
        for (int y = 0; y < shown.height(); ++y) {
            std::size_t line = static_cast<std::size_t>(y);
            // The set holds no duplicates and contains each listed colour and the frame's own, so
            // exactly one pass of the outer loop fills a given row.
            if (line < picture.line_backgrounds.size()
                    ? picture.line_backgrounds[line] == line_background
                    : line_background == background) {
                for (int x = 0; x < shown.width(); ++x) {
                    shown.set(x, y, with_it.at(x, y));
                }
            }
        }
    }
    return shown;
}

indexed_image render_escos_picture(const c64_picture& picture, const cell_layout& layout) {
    escos_colors colors{shown_color(picture.frames[0].background), picture.sprite_color_1,
                        picture.sprite_color_2};
    indexed_image shown =
        picture.mode == display_mode::hires
            ? render_escos_hires(layout, picture.frames[0].bitmap, picture.color_ram, colors)
            : render_escos_multicolor(layout, picture.frames[0].bitmap, picture.color_ram, colors);
    // The stretch works on the finished image, so the layout and the size check count unstretched
    // rows.
    return picture.stretched ? stretch_vertically(shown) : shown;
}

/// Frame 1 or 2 of MCI or Asslace as the display program shows it.
indexed_image render_frame(const c64_picture& picture, const cell_layout& layout,
                           int frame_number) {
    const c64_frame& frame = picture.frames[frame_number - 1];
    int background = shown_color(frame.background);
    indexed_image shown =
        render_multicolor(layout, frame.bitmap, frame.screen, picture.color_ram, background);
    // Asslace gets its sprites in both frames. In the other modes frame 2 is moved right by one
    // pixel, and frame 1 stays as rendered, which also serves plain multicolor pictures.
    if (picture.mode == display_mode::asslace) {
        draw_asslace_sprites(shown, frame_number);
    } else if (frame_number == 2) {
        shown = scroll_right_one_pixel(shown, background);
    }
    return shown;
}

}  // namespace

cell_layout layout_of(const c64_picture& picture) {
    cell_layout layout;
    layout.cell_width = picture.cell_width;
    layout.cell_height = picture.cell_height;
    layout.columns = picture.columns;
    layout.rows = picture.rows;
    std::size_t cells =
        static_cast<std::size_t>(picture.columns) * static_cast<std::size_t>(picture.rows);
    // A map must name an entry for each cell, 1000 of them for 40 columns by 25 rows. Without a
    // map, cell n shows entry n.
    check(picture.char_map.empty() || picture.char_map.size() == cells,
          "zarnit-view: a map of unique cells that does not match the picture");
    layout.entry_of_cell.resize(cells);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        layout.entry_of_cell[cell] =
            picture.char_map.empty() ? static_cast<int>(cell) : picture.char_map[cell];
    }
    return layout;
}

rgb_image render_picture(const c64_picture& picture, int frame, const std::string& name,
                         fli_bug_area bug_area) {
    check(frame == 0 || picture.interlace, "zarnit-view: -frame applies to -mci and -ass only");
    cell_layout layout = layout_of(picture);
    check_picture_data(picture, layout);
    // ESCOS goes first because its mode only chooses between hires and multicolor sprites and
    // would otherwise lead to a character renderer below.
    if (picture.escos) {
        return palette_colors(render_escos_picture(picture, layout));
    }
    if (picture.interlace) {
        if (frame != 0) {
            return palette_colors(render_frame(picture, layout, frame));
        }
        // The frames are mixed after conversion to RGB, since an average of two palette indices
        // would name an unrelated colour.
        return average_frames(palette_colors(render_frame(picture, layout, 1)),
                              palette_colors(render_frame(picture, layout, 2)));
    }
    switch (picture.mode) {
        case display_mode::hires:
            return palette_colors(render_hires_picture(picture, layout, name));
        case display_mode::fli:
            return palette_colors(render_fli_picture(picture, layout, bug_area));
        default:
            return palette_colors(render_frame(picture, layout, 1));
    }
}

}  // namespace zarnit
