/*
 * Settles the picture-wide colours first, because the encoders take them as input, then encodes
 * either all cells or only the distinct ones. One charlist_result travels through the steps:
 * choose_picture_colors fills in the colours, dump_chars reads them, and process_charlist adds the
 * bytes and the map. The colour search sees the full cell list even when duplicates are removed
 * later.
 */
#include "convert/process_charlist.h"

#include <utility>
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

/// The first `needed` candidates, highest first; throws when there are fewer.
std::vector<int> take_candidates(colorset candidates, std::size_t needed) {
    std::vector<int> list = candidates.listing();
    // The list is not cut to `needed`; this check is what makes the callers' fixed indexes valid.
    if (list.size() < needed) {
        throw error("Too few possible bgcolors found!\n");
    }
    return list;
}

/// Runs the background search that fits the mode, unless a background is forced, and
/// reports what it found.
charlist_result choose_picture_colors(display_mode mode, int bg_color, bool escos, int cell_width,
                                      bool debug, const charlist& cells, const report_sink& sink) {
    charlist_result colors;
    colors.bg_color = bg_color;
    // A forced background skips the search altogether, so the sprite colours stay at 0 and 1 and
    // nothing is reported.
    if (bg_color != no_color) {
        return colors;
    }
    if (mode == display_mode::hires) {
        if (!escos) {
            return colors;
        }
        colors.bg_color = take_candidates(find_escos_bg_colors(cells), 1)[0];
        report(sink, "bgcolor: %d\n", colors.bg_color);
    } else if (escos) {
        // The background and both shared sprite colours come from one list: candidates 11, 6, 0
        // make 11 the background, 6 the $d025 colour and 0 the $d026 colour.
        std::vector<int> list = take_candidates(find_escos_mc_bg_colors(cells), 3);
        colors.bg_color = list[0];
        colors.sprite_color1 = list[1];
        colors.sprite_color2 = list[2];
        report(sink, "bgcolor: %d\n", colors.bg_color);
        report(sink, "$d025: %d\n", colors.sprite_color1);
        report(sink, "$d026: %d\n", colors.sprite_color2);
    } else {
        colors.bg_color =
            take_candidates(find_bg_colors(cell_width, cells, mode, debug, sink), 1)[0];
        report(sink, "bgcolor: %d\n", colors.bg_color);
    }
    return colors;
}

encoded_chars dump_chars(display_mode mode, const charlist_result& colors, int cell_width,
                         const charlist& cells) {
    if (mode == display_mode::hires) {
        return dump_hires_chars(cell_width, colors.bg_color, cells);
    }
    return dump_mc_chars(colors.sprite_color1, colors.sprite_color2, mode, cell_width,
                         colors.bg_color, cells);
}

}  // namespace

charlist_result process_charlist(display_mode mode, int bg_color, bool escos, bool unique_chars,
                                 int cell_width, int /*cell_height*/, bool debug,
                                 const charlist& cells, const report_sink& sink) {
    charlist_result result =
        choose_picture_colors(mode, bg_color, escos, cell_width, debug, cells, sink);
    if (!unique_chars) {
        result.chars = dump_chars(mode, result, cell_width, cells);
        return result;
    }
    // A map byte can number the unique cells 0 to 255, so 256 of them still fit and one more is
    // refused.
    unique_cells unique = find_unique_cells(cells, max_unique_chars);
    if (unique.too_many) {
        throw error("More than 256 unique chars!");
    }
    // Only the distinct cells are encoded, so the map is needed to place them: cells A, B, A give
    // two encoded entries but three map bytes.
    result.chars = dump_chars(mode, result, cell_width, unique.cells);
    result.char_map = std::move(unique.map);
    return result;
}

}  // namespace zarnit
