#include "cli/conversion_dispatch.h"

#include <cstdio>

#include "cells/cell_grid.h"
#include "cells/process_charlist.h"
#include "cli/display_limits.h"
#include "cli/two_frame_path.h"
#include "common/c64.h"
#include "common/error.h"
#include "interlace/asslace_preparation.h"
#include "overlays/sprite_overlays.h"
#include "prg/generate_prg.h"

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
    if (run.mode == display_mode::asslace) {
        prepare_for_asslace(image);
    }

    // ESCOS leaves no hardware sprites for overlays.
    check(!(run.escos && run.sprite_overlays), "-e and -e2 cannot be combined with -s");
    if (run.interlace) {
        check_two_frame_settings(run);
    }
    check_output_can_be_shown(run, base_name, image.width(), image.height());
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

    // Only the display program reads the second frame's background.
    int second_bg_color = 0;
    if (run.interlace) {
        // Both frames get the background fixed here, not frame 1's result.
        frame_hub hub = [&run, bg_color = run.bg_color, cell_width, cell_height](
                            const charlist& frame, const std::string& frame_name) {
            return process_charlist(run.mode, bg_color, run.escos, run.unique_chars, cell_width,
                                    cell_height, run.debug, frame, frame_name);
        };
        frame_backgrounds backgrounds = convert_two_frames(cells, base_name, hub);
        run.bg_color = backgrounds.frame1;
        second_bg_color = backgrounds.frame2;
    } else {
        run.bg_color = process_charlist(run.mode, run.bg_color, run.escos, run.unique_chars,
                                        cell_width, cell_height, run.debug, cells, base_name);
    }

    // The assembler reads the data files, which are all written and closed by now.
    if (run.generate_prg) {
        do_generate_prg(run.tool_dir, base_name, run.mode, run.interlace, run.bg_color,
                        second_bg_color, run.border_color, run.sprite_overlays);
    }
}

}  // namespace zarnit
