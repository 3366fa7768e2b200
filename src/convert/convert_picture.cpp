/*
 * Turns an indexed image into a c64_picture, with the stages that change the image placed before
 * the cells are cut from it. The plain path encodes the cell list once through process_charlist.
 * The interlace path has convert_two_frames split the cells and call the same hub per frame, and
 * takes the merged colour RAM instead of either frame's own. A second entry point repeats only the
 * preparation and the split, to find backgrounds that suit both frames.
 */
#include "convert/convert_picture.h"

#include <utility>

#include "cells/background_search.h"
#include "cells/cell_grid.h"
#include "common/c64.h"
#include "common/error.h"
#include "convert/process_charlist.h"
#include "convert/two_frame_path.h"
#include "interlace/asslace_preparation.h"
#include "interlace/two_frame_split.h"
#include "overlays/sprite_overlays.h"

namespace zarnit {

namespace {

/// ESCOS cells are whole sprites.
int cell_width_of(const conversion_options& options) {
    return options.escos ? sprite_width : char_width;
}

// A custom height, where 0 means none, wins over the ESCOS sprite height too. Each call with one
// reports a line, so the result is stored in the picture and not asked for again.
int cell_height_of(const conversion_options& options, const report_sink& sink) {
    if (options.custom_height != 0) {
        report(sink, "custom char height: %d\n", options.custom_height);
        return options.custom_height;
    }
    return options.escos ? sprite_height : char_height;
}

// Empties the bitmap and screen of `result` but leaves its colour RAM and character map, which the
// single-frame path moves out afterwards.
c64_frame frame_of(charlist_result& result) {
    c64_frame frame;
    frame.bitmap = std::move(result.chars.bitmap);
    frame.screen = std::move(result.chars.screen);
    frame.background = result.bg_color;
    return frame;
}

}  // namespace

c64_picture convert_picture(const conversion_options& options, indexed_image& image,
                            const report_sink& sink) {
    if (options.mode == display_mode::asslace) {
        prepare_for_asslace(image);
    }

    // ESCOS leaves no hardware sprites for overlays.
    check(!(options.escos && options.sprite_overlays), "-e and -e2 cannot be combined with -s");
    if (options.interlace) {
        check_two_frame_settings(options);
    }

    c64_picture picture;
    picture.mode = options.mode;
    picture.interlace = options.interlace;
    picture.escos = options.escos;
    picture.stretched = options.escos && !options.halve_width;
    picture.border = options.border_color;
    picture.cell_width = cell_width_of(options);
    picture.cell_height = cell_height_of(options, sink);

    if (options.mode == display_mode::hires && options.sprite_overlays) {
        // Marks the pixels its sprites cover, so the cells below no longer count them.
        Spriteoverlays::overlay_result overlays = Spriteoverlays::handle_sprite_overlays(
            image, options.debug, picture.cell_width, picture.cell_height, sink);
        picture.overlay_sprites = std::move(overlays.sprite_data);
        picture.swap_code = std::move(overlays.swap_code);
    }

    charlist cells = get_charlist(image, picture.cell_width, picture.cell_height);
    picture.columns = image.width() / picture.cell_width;
    // Integer division drops a partial row: 204 lines with cells 8 high give 25 rows, and the last
    // 4 lines are not counted.
    picture.rows = image.height() / picture.cell_height;

    if (options.interlace) {
        // Both frames get the background fixed here, not frame 1's result.
        frame_hub hub = [&](const charlist& frame) {
            return process_charlist(options.mode, options.bg_color, options.escos,
                                    options.unique_chars, picture.cell_width, picture.cell_height,
                                    options.debug, frame, sink);
        };
        two_frames frames = convert_two_frames(cells, hub);
        cells = charlist();
        picture.frames[0] = frame_of(frames.frame1);
        picture.frames[1] = frame_of(frames.frame2);
        picture.color_ram = std::move(frames.color_ram);
        return picture;
    }

    charlist_result result =
        process_charlist(options.mode, options.bg_color, options.escos, options.unique_chars,
                         picture.cell_width, picture.cell_height, options.debug, cells, sink);
    picture.frames[0] = frame_of(result);
    picture.color_ram = std::move(result.chars.color_ram);
    picture.char_map = std::move(result.char_map);
    // Elsewhere the result merely holds its initial sprite colours, 0 and 1, so the picture keeps
    // its own defaults.
    if (options.escos && options.mode != display_mode::hires) {
        picture.sprite_color_1 = result.sprite_color1;
        picture.sprite_color_2 = result.sprite_color2;
    }
    return picture;
}

// The image is taken by value, so the rearrangement does not reach the caller's picture.
colorset two_frame_backgrounds(const conversion_options& options, indexed_image image) {
    if (options.mode == display_mode::asslace) {
        prepare_for_asslace(image);
    }
    charlist frame1;
    charlist frame2;
    for (const c64char& cell : get_charlist(image, char_width, char_height)) {
        handle(cell, frame1, frame2);
    }
    report_sink none = silent_report();
    // A background must suit both frames: if frame 1 allows 0 and 6 and frame 2 allows 6 and 11,
    // only 6 remains. The set can also end up empty.
    return find_bg_colors(char_width, frame1, options.mode, false, none)
        .intersected_with(find_bg_colors(char_width, frame2, options.mode, false, none));
}

}  // namespace zarnit
