#include "cli/conversion_dispatch.h"

#include <cstdio>

#include "cells/cell_grid.h"
#include "cells/process_charlist.h"
#include "common/c64.h"
#include "common/error.h"
#include "overlays/sprite_overlays.h"

namespace zarnit {

namespace {

/// ESCOS cells are whole sprites.
int cell_width_of(const settings& run) {
    return run.escos ? sprite_width : char_width;
}

int cell_height_of(const settings& run) {
    if (run.custom_height != 0) {
        std::printf("custom char height: %d\n", run.custom_height);
        return run.custom_height;
    }
    return run.escos ? sprite_height : char_height;
}

}  // namespace

void convert_indexed_picture(settings& run, const std::string& base_name, indexed_image& image) {
    // Stage point: the Asslace preparation rearranges `image` here (mode asslace only).

    // ESCOS leaves no hardware sprites for overlays.
    check(!(run.escos && run.sprite_overlays), "-e and -e2 cannot be combined with -s");
    int cell_width = cell_width_of(run);
    int cell_height = cell_height_of(run);

    if (run.mode == display_mode::hires && run.sprite_overlays) {
        // Marks the pixels its sprites cover, so the cells below no longer count them.
        int sprites = Spriteoverlays::handle_sprite_overlays(base_name, image, run.debug,
                                                             cell_width, cell_height);
        if (run.generate_prg) {
            Spriteoverlays::check_display_program_sprites(base_name, sprites);
        }
    }

    charlist cells = get_charlist(image, cell_width, cell_height);

    // Stage point: with `interlace` the two-frame path replaces this single hub call.
    run.bg_color = process_charlist(run.mode, run.bg_color, run.escos, run.unique_chars, cell_width,
                                    cell_height, run.debug, cells, base_name);

    // Stage point: the display-program stage (-p) runs here with run.bg_color and the
    // second frame's background (0 without interlace).
}

}  // namespace zarnit
