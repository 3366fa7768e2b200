/*
 * Takes the cells of one picture to the encoders. It settles the background and the shared sprite
 * colours, optionally reduces the cells to the distinct ones, and hands them to the hires or the
 * multicolor writer. The colours are chosen from the full cell list before duplicates go, and one
 * set of them serves the whole picture. A failed colour search or an excess of unique cells throws
 * before any dump function is called.
 */
#include "cells/process_charlist.h"

#include <cstdio>
#include <vector>

#include "cells/background_search.h"
#include "cells/unique_chars.h"
#include "common/error.h"
#include "encode/hires_encoder.h"
#include "encode/multicolor_encoder.h"

namespace zarnit {

namespace {

/// The character map holds one byte per cell.
constexpr std::size_t max_unique_chars = 256;

/// The background and, for ESCOS multicolor, the two shared sprite colours of one picture.
struct picture_colors {
    // The sprite colours stay 0 and 1 unless the ESCOS multicolor search replaces them, so a
    // forced background is written with these defaults.
    int bg_color = no_color;
    int sprite_color1 = 0;
    int sprite_color2 = 1;
};

/// The first `needed` candidates, highest first; throws when there are fewer.
std::vector<int> take_candidates(colorset candidates, std::size_t needed) {
    // The whole listing is returned, so callers may index only below `needed`. Candidates 0, 6 and
    // 14 list as 14, 6, 0, and index 0 gives 14.
    std::vector<int> list = candidates.listing();
    if (list.size() < needed) {
        throw error("Too few possible bgcolors found!\n");
    }
    return list;
}

/// Runs the background search that fits the mode, unless a background is forced, and
/// reports what it found.
picture_colors choose_picture_colors(display_mode mode, int bg_color, bool escos, int cell_width,
                                     bool debug, const charlist& cells) {
    picture_colors colors;
    colors.bg_color = bg_color;
    // A forced background skips the searches together with their checks for cells with too many
    // colours.
    if (bg_color != no_color) {
        return colors;
    }
    if (mode == display_mode::hires) {
        if (!escos) {
            return colors;
        }
        colors.bg_color = take_candidates(find_escos_bg_colors(cells), 1)[0];
        std::printf("bgcolor: %d\n", colors.bg_color);
    } else if (escos) {
        // Without a block of four colours all 16 candidates remain, and the choice is 15, 14, 13.
        std::vector<int> list = take_candidates(find_escos_mc_bg_colors(cells), 3);
        colors = {list[0], list[1], list[2]};
        std::printf("bgcolor: %d\n", colors.bg_color);
        std::printf("$d025: %d\n", colors.sprite_color1);
        std::printf("$d026: %d\n", colors.sprite_color2);
    } else {
        // The FLI search may return an empty set without throwing; take_candidates then refuses
        // it.
        colors.bg_color = take_candidates(find_bg_colors(cell_width, cells, mode, debug), 1)[0];
        std::printf("bgcolor: %d\n", colors.bg_color);
    }
    return colors;
}

void dump_chars(display_mode mode, const picture_colors& colors, int cell_width, int cell_height,
                const charlist& cells, const std::string& base_name) {
    if (mode == display_mode::hires) {
        dump_hires_chars(cell_width, cell_height, colors.bg_color, cells, base_name);
    } else {
        dump_mc_chars(colors.sprite_color1, colors.sprite_color2, mode, cell_width, cell_height,
                      colors.bg_color, cells, base_name);
    }
}

}  // namespace

int process_charlist(display_mode mode, int bg_color, bool escos, bool unique_chars, int cell_width,
                     int cell_height, bool debug, const charlist& cells,
                     const std::string& base_name) {
    picture_colors colors = choose_picture_colors(mode, bg_color, escos, cell_width, debug, cells);
    if (!unique_chars) {
        dump_chars(mode, colors, cell_width, cell_height, cells, base_name);
        return colors.bg_color;
    }
    charlist unique = strip_duplicate_chars(cells);
    // Exactly 256 cells pass: their positions 0 to 255 still fit a byte.
    if (unique.size() > max_unique_chars) {
        throw error("More than 256 unique chars!");
    }
    std::vector<int> map = calc_charmap(cells, unique);
    dump_chars(mode, colors, cell_width, cell_height, unique, base_name);
    dump_charmap(map, base_name);
    return colors.bg_color;
}

}  // namespace zarnit
