#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "fit/fit_options.h"
#include "formats/editor_layout.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// What zarnit-fit writes to an output, chosen by the file's extension.
enum class fit_output_kind {
    png,      ///< the fitted picture, for zarnit
    editor,   ///< a paint program's file of the converted picture
    prg,      ///< the display program: crunched, or as `zarnit -p` makes it (--no-crunch)
    d64,      ///< a 1541 disk image holding the display program
    glyphs,   ///< a character mode's glyphs (.chr)
    codes,    ///< a character mode's screen codes (.scr)
    colors,   ///< a character mode's colour RAM (.col)
    petscii,  ///< a PETSCII screen's stream of codes (.seq)
};

/// One output of zarnit-fit.
struct fit_output {
    std::string path;
    fit_output_kind kind = fit_output_kind::png;
    editor_format format = editor_format::koala;  ///< for `fit_output_kind::editor`
};

/// The output that `path` names by its extension (.png, .kla, .ocp, .art, .bml, .mci, .prg,
/// .d64, .chr, .scr, .col; case ignored). Any other name is refused with a message naming it.
fit_output fit_output_of(const std::string& path);

/// Refuses an output that no picture fitted in `mode` can go to, with a message naming the
/// file, its format and the mode.
void check_fit_output(const fit_output& output, fit_mode mode, bool halve_width);

/// Whether the output holds a character mode's data (.chr, .scr, .col, .seq).
bool is_char_output(const fit_output& output);

/// Whether the output is made from zarnit's conversion of the fitted picture (all but .png).
bool needs_conversion(const fit_output& output);

/// Whether the output holds both MCI frames on one background (.mci).
bool needs_one_background(const fit_output& output);

/// Whether the output holds the display program (.prg, .d64).
bool needs_program(const fit_output& output);

/// The bytes of a converted output: the editor file of `picture`, or `program` (the display
/// program of `picture`) as it stands or on a disk where it is named `picture_name`.
std::vector<std::uint8_t> converted_output_bytes(const fit_output& output,
                                                 const c64_picture& picture,
                                                 const std::vector<std::uint8_t>& program,
                                                 const std::string& picture_name);

}  // namespace zarnit
