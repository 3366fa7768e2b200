/*
 * Keeps the picture modes in constant tables and answers lookups by flag, studio name, fit kind or
 * conversion options. Flags found by find_mode_option are gathered one after another by
 * apply_mode_option into a conversion_options; mode_row_of then turns the finished options into
 * the row that describes the mode, and conversion_options_of goes the other way. The searches run
 * from the top and return the first match, so the order of the rows is part of the result. The
 * find functions return nullptr when nothing matches, while both forms of mode_row_of throw.
 */
#include "modes/mode_table.h"

#include <array>

#include "common/c64.h"
#include "common/error.h"

namespace zarnit {
namespace {

using dm = display_mode;

// The order of this table is the order of zarnit's option listing.
constexpr std::array<mode_option, 7> option_table = {{
    {"-h", "Convert to hires", false, dm::hires, false, false, fit_mode::hires},
    {"-mc", "Convert to multicolor", false, dm::multicolor, false, false, fit_mode::multicolor},
    {"-ass", "Convert to Asslace", false, dm::asslace, true, false, fit_mode::asslace},
    {"-fli", "Convert to FLI", false, dm::fli, false, false, fit_mode::fli},
    {"-mci", "Convert to MCI", false, dm::multicolor, true, false, fit_mode::mci},
    {"-e", "ESCOS: Convert to sprites (no vertical stretch)", true, dm::hires, false, true,
     fit_mode::escos_hires},
    {"-e2", "ESCOS: Convert to sprites (2x vertical stretch)", true, dm::hires, false, false,
     fit_mode::escos_hires},
}};

// The rows of row_table hold spans over these arrays, not copies, so the arrays must live as long
// as the table. Each array size has to equal its number of entries: a spare element would be a
// null pointer, which holds_mode would then compare as text.
constexpr std::array<const char*, 1> art_studio = {".art"};
constexpr std::array<const char*, 2> koala_and_advanced = {".kla", ".ocp"};
constexpr std::array<const char*, 1> fli_graph = {".bml"};
constexpr std::array<const char*, 1> true_paint = {".mci"};
constexpr std::span<const char* const> no_editor;

constexpr int sw = sprite_width;
constexpr int sh = sprite_height;
constexpr int cw = char_width;
constexpr int ch = char_height;
using fm = fit_mode;
using routine = display_routine;
using renderer = preview_renderer;

// No entry yields chars_multicolor: -chars gives chars_hires here whatever flags stand beside it,
// so combining it with -mc is left to the caller.
constexpr std::array<character_option, 3> character_option_table = {{
    {"-chars", fit_mode::chars_hires},
    {"-ecm", fit_mode::ecm},
    {"-petscii", fit_mode::petscii},
}};

// The studio's order. The character modes come last, so that a bitmap mode's conversion
// options find their own row first.
const std::array<mode_row, 13> row_table = {{
    {fm::hires, false, "-h", "hires", "hires", dm::hires, false, false, cw, ch, 1, false,
     routine::hires, art_studio, raw_layout::hires, renderer::hires},
    {fm::multicolor, false, "-mc", "multicolor", "multicolor", dm::multicolor, false, false, cw, ch,
     2, true, routine::multicolor, koala_and_advanced, raw_layout::color_ram, renderer::multicolor},
    {fm::fli, false, "-fli", "fli", "FLI", dm::fli, false, false, cw, ch, 2, true, routine::fli,
     fli_graph, raw_layout::color_ram, renderer::fli},
    {fm::mci, false, "-mci", "mci", "MCI", dm::multicolor, true, false, cw, ch, 1, true,
     routine::mci, true_paint, raw_layout::two_frames, renderer::interlace},
    {fm::asslace, false, "-ass", "asslace", "Asslace", dm::asslace, true, false, cw, ch, 1, true,
     routine::asslace, no_editor, raw_layout::two_frames, renderer::interlace},
    {fm::escos_hires, true, "-e", "escos-hires", "ESCOS hires", dm::hires, false, true, sw, sh, 1,
     true, routine::none, no_editor, raw_layout::escos_hires, renderer::escos_hires},
    {fm::escos_multicolor, true, "-e -mc", "escos-multicolor", "ESCOS multicolor", dm::multicolor,
     false, true, sw, sh, 2, true, routine::none, no_editor, raw_layout::color_ram,
     renderer::escos_multicolor},
    {fm::escos_hires, false, "-e2", nullptr, "ESCOS hires, 2x stretch", dm::hires, false, true, sw,
     sh, 1, true, routine::none, no_editor, raw_layout::escos_hires, renderer::escos_hires},
    {fm::escos_multicolor, false, "-e2 -mc", nullptr, "ESCOS multicolor, 2x stretch",
     dm::multicolor, false, true, sw, sh, 2, true, routine::none, no_editor, raw_layout::color_ram,
     renderer::escos_multicolor},
    {fm::chars_hires, false, "-chars", "chars-hires", "hires characters", dm::hires, false, false,
     cw, ch, 1, false, routine::characters, no_editor, raw_layout::characters,
     renderer::characters},
    {fm::chars_multicolor, false, "-chars -mc", "chars-multicolor", "multicolor characters",
     dm::multicolor, false, false, cw, ch, 1, false, routine::characters, no_editor,
     raw_layout::characters, renderer::characters},
    {fm::ecm, false, "-ecm", "ecm", "ECM", dm::hires, false, false, cw, ch, 1, false,
     routine::characters, no_editor, raw_layout::characters, renderer::characters},
    // The studio offers PETSCII only when its server was given a font.
    {fm::petscii, false, "-petscii", nullptr, "PETSCII", dm::hires, false, false, cw, ch, 1, false,
     routine::characters, no_editor, raw_layout::characters, renderer::characters},
}};

}  // namespace

std::span<const mode_option> mode_options() {
    return option_table;
}

// The whole flag has to match, so "-e" never finds the "-e2" entry. The pointer leads into the
// static table and stays valid for the whole run.
const mode_option* find_mode_option(std::string_view flag) {
    for (const mode_option& option : option_table) {
        if (flag == option.flag) {
            return &option;
        }
    }
    return nullptr;
}

void apply_mode_option(const mode_option& option, conversion_options& conversion) {
    // The ESCOS entries carry dm::hires as their mode, and returning here keeps it from being
    // applied: "-mc -e" stays multicolor. Halving is only ever switched on, so "-e" and "-e2"
    // together halve the width in either order.
    if (option.escos) {
        conversion.escos = true;
        conversion.halve_width = conversion.halve_width || option.halve_width;
        return;
    }
    // The mode is overwritten but interlace accumulates. "-mci -mc" therefore still ends as
    // multicolor with interlace, the MCI row, while "-mci -h" ends as hires with interlace, for
    // which mode_row_of finds no row and throws.
    conversion.mode = option.mode;
    conversion.interlace = conversion.interlace || option.interlace;
}

const character_option* find_character_option(std::string_view flag) {
    for (const character_option& option : character_option_table) {
        if (flag == option.flag) {
            return &option;
        }
    }
    return nullptr;
}

// These are the kinds whose rows use the characters routine, raw layout and renderer; a new
// character kind has to be added here as well as to the table.
bool is_character_mode(fit_mode kind) {
    return kind == fit_mode::chars_hires || kind == fit_mode::chars_multicolor ||
           kind == fit_mode::ecm || kind == fit_mode::petscii;
}

std::span<const mode_row> mode_rows() {
    return row_table;
}

const mode_row& mode_row_of(fit_mode kind, bool halve_width) {
    for (const mode_row& row : row_table) {
        // Halving tells apart only the two rows that each ESCOS kind has: escos_hires with true
        // gives the "-e" row, with false the "-e2" row. For other kinds the argument is ignored,
        // so either value finds their single row.
        if (row.kind == kind && (!row.escos || row.halve_width == halve_width)) {
            return row;
        }
    }
    throw error("internal error: a mode without a row");
}

const mode_row* find_studio_mode(std::string_view studio_name) {
    for (const mode_row& row : row_table) {
        // Rows without a studio name hold nullptr, which must be ruled out before the comparison,
        // because a string_view cannot be built from a null pointer.
        if (row.studio_name && studio_name == row.studio_name) {
            return &row;
        }
    }
    return nullptr;
}

// Character modes cannot be told from bitmap modes by these options: ECM has the same display,
// interlace and ESCOS values as hires, so its options lead to the hires row, which stands earlier.
const mode_row& mode_row_of(const conversion_options& conversion) {
    for (const mode_row& row : row_table) {
        if (row.display == conversion.mode && row.interlace == conversion.interlace &&
            row.escos == conversion.escos &&
            (!row.escos || row.halve_width == conversion.halve_width)) {
            return row;
        }
    }
    // Reached by combinations that no row describes, such as FLI with interlace or ESCOS with
    // interlace.
    throw error("internal error: options of no mode");
}

// For a bitmap or ESCOS row, passing the result to mode_row_of gives the same row back. For a
// character row it gives the bitmap row with the same display, so the caller has to keep the kind
// separately.
conversion_options conversion_options_of(const mode_row& row) {
    conversion_options options;
    options.mode = row.display;
    options.interlace = row.interlace;
    options.escos = row.escos;
    options.halve_width = row.halve_width;
    return options;
}

// The extension is compared exactly, with its dot and in lower case: ".kla" matches the multicolor
// row, "kla" and ".KLA" do not. A row with no_editor has an empty span and gives false.
bool holds_mode(const mode_row& row, std::string_view extension) {
    for (const char* held : row.editor_extensions) {
        if (extension == held) {
            return true;
        }
    }
    return false;
}

}  // namespace zarnit
