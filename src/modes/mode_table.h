// The mode table: one row per picture mode with everything the programs ask about it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/conversion_options.h"

namespace zarnit {

/// The picture kinds zarnit-fit prepares: one per mode, ESCOS with and without its stretch
/// alike (the stretch changes only the picture's size).
enum class fit_mode {
    hires,
    multicolor,
    fli,
    mci,
    asslace,
    escos_hires,
    escos_multicolor,
    chars_hires,       ///< a character set of 8 x 8 one-bit glyphs over one background
    chars_multicolor,  ///< the same with cells of double-wide pixels where colour RAM says
    ecm,               ///< extended background colour mode: 64 glyphs, four backgrounds
    petscii,           ///< the machine's own character set, given as a font file
};

/// The display program that shows a mode on the machine.
enum class display_routine { none, hires, multicolor, fli, mci, asslace, characters };

/// Which raw files zarnit writes for a mode (their suffixes and contents are in src/formats).
enum class raw_layout { hires, color_ram, escos_hires, two_frames, characters };

/// How zarnit-view draws a mode's data: the renderer that turns it into pixels.
enum class preview_renderer {
    hires,
    multicolor,
    fli,
    interlace,
    escos_hires,
    escos_multicolor,
    characters,
};

/// A mode option, spelled alike on the command lines of zarnit, zarnit-fit and zarnit-view.
/// A base option chooses the display mode (a later one wins; -mci and -ass also set
/// interlace, which a later base option leaves set); -e and -e2 turn sprite blocks on, and
/// stay on once given.
struct mode_option {
    const char* flag;  ///< "-mci"
    const char* help;  ///< its line in zarnit's option listing
    bool escos;        ///< -e or -e2
    display_mode mode;
    bool interlace;
    bool halve_width;  ///< -e: the picture is halved in width before quantisation
    fit_mode kind;     ///< the fit's kind of a base option (before -e or -e2 change it)
};

/// One mode: how its options spell it, how the machine shows it and what the programs make
/// and read of it.
struct mode_row {
    fit_mode kind;
    bool halve_width;          ///< ESCOS: -e (true) or -e2 (false)
    std::string_view options;  ///< its zarnit options, "-e -mc"
    const char* studio_name;   ///< the studio's name, or nullptr where it has none
    const char* message_name;  ///< its name in messages and labels: "MCI"
    display_mode display;
    bool interlace;   ///< two frames that share one colour RAM
    bool escos;       ///< sprite blocks instead of character cells
    int cell_width;   ///< pixels, as zarnit sees the picture
    int cell_height;  ///< unless -y gives another
    /// 2 where zarnit reads only the left one of each pair of pixels (MCI and Asslace split
    /// the pairs between their two frames)
    int pixel_width;
    bool background_search;  ///< zarnit searches a background (unless -bg)
    display_routine routine;
    std::span<const char* const> editor_extensions;  ///< formats that hold it, by extension
    raw_layout raw_files;                            ///< which raw files zarnit writes for it
    preview_renderer renderer;
};

/// The mode options in zarnit's listing order.
std::span<const mode_option> mode_options();

/// The mode option spelled `flag`, or nullptr.
const mode_option* find_mode_option(std::string_view flag);

/// Applies a mode option to a conversion's options as zarnit and zarnit-view read it.
void apply_mode_option(const mode_option& option, conversion_options& conversion);

/// The options of the character modes, which only zarnit-fit and zarnit-view know: -chars
/// (with -mc: multicolor characters), -ecm and -petscii. `kind` is the mode they choose alone.
struct character_option {
    const char* flag;
    fit_mode kind;
};

/// The character mode option spelled `flag`, or nullptr.
const character_option* find_character_option(std::string_view flag);

/// Whether the mode is a screen of characters rather than a bitmap.
bool is_character_mode(fit_mode kind);

/// Every mode, in the studio's order.
std::span<const mode_row> mode_rows();

/// The row of the fit's kind with or without halving (which matters for ESCOS only).
const mode_row& mode_row_of(fit_mode kind, bool halve_width);

/// The row the studio calls `studio_name`, or nullptr.
const mode_row* find_studio_mode(std::string_view studio_name);

/// The row of a conversion's options; interlace and ESCOS as zarnit reads them.
const mode_row& mode_row_of(const conversion_options& conversion);

/// The conversion's options of a mode (without -bg, -border, -u, -y, -s).
conversion_options conversion_options_of(const mode_row& row);

/// Whether a format with this extension holds the mode's pictures.
bool holds_mode(const mode_row& row, std::string_view extension);

}  // namespace zarnit
