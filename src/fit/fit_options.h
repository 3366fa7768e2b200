#pragma once

#include <string>
#include <vector>

#include "formats/font_file.h"
#include "modes/mode_table.h"

namespace zarnit {

/// How the source fills the picture: whole with letterbox bars, cropped, or distorted.
enum class scale_kind { fit, fill, stretch };

/// How the user's display shows the 16 colours: zarnit's own palette or a measured one.
/// The output keeps zarnit's palette values whichever is chosen.
enum class display_palette { zarnit, colodore, community };

enum class dither_kind { none, bayer2, bayer4, bayer8, floyd_steinberg, atkinson };

/// How much colour accuracy seen from a distance the search after error diffusion gives up
/// for calm: flat areas in even patterns, less noise in lightness. `off` seeks colour alone.
enum class calm_level { off, low, medium, high };

/// Brightness, contrast, saturation and gamma applied to the scaled source.
struct tone_settings {
    double brightness = 0.0;  ///< added to every channel, -1 to 1 of full scale
    double contrast = 1.0;    ///< factor around mid grey
    double saturation = 1.0;  ///< factor on the distance from the pixel's grey
    double gamma = 1.0;       ///< output = input ^ (1 / gamma)

    bool operator==(const tone_settings&) const = default;
};

/// What zarnit-fit is asked to do, whether by its command line or by the studio.
struct fit_options {
    fit_mode mode = fit_mode::hires;
    bool halve_width = false;  ///< -e: zarnit halves the width, so the output is twice as wide
    scale_kind scale = scale_kind::fit;
    /// Set by --fit, --fill or --stretch; without them a picture of the output's size is
    /// taken 1:1.
    bool scale_chosen = false;
    int letterbox_color = 0;
    dither_kind dither = dither_kind::floyd_steinberg;
    calm_level calm = calm_level::medium;
    tone_settings tone;
    display_palette palette = display_palette::zarnit;
    int width = 0;   ///< picture width as zarnit sees it; 0 for the mode's default
    int height = 0;  ///< picture height; 0 for the mode's default
    std::string report_path;
    std::string compare_path;  ///< --compare: the source beside every bitmap mode's result
    /// .prg and .d64 hold the crunched display program; --no-crunch: the plain one of -p.
    bool crunch = true;
    std::string input_path;
    /// The outputs in the order given; each one's extension chooses its format.
    std::vector<std::string> output_paths;
    /// Both MCI frames on one background, as a TruePaint file holds them: set when such an
    /// output is asked.
    bool one_background = false;
    /// --chars N: the most glyphs a character mode's set may hold (at most 256; 64 in ECM).
    int glyph_limit = 256;
    /// -petscii: --font FILE, the character set, and --font-half, which half of a ROM image.
    std::string font_path;
    font_half half = font_half::upper;
    /// -petscii: the font already read (the studio reads it once at its start); empty: the
    /// fit reads font_path.
    font_glyphs font;
    bool show_help = false;
    bool show_version = false;

    /// Equal options fit a picture alike (the fit depends on nothing else).
    bool operator==(const fit_options&) const = default;
};

/// A number as zarnit-fit's options read it; anything else throws "option OPTION expects a
/// number, not 'TEXT'".
double parse_number(const std::string& option, const std::string& text);

/// The dither that the command line spells `text`; another name throws the command line's
/// message.
dither_kind parse_dither(const std::string& text);

/// The calm level that the command line spells `text`; another name throws the command
/// line's message.
calm_level parse_calm(const std::string& text);

/// The name of a calm level as the command line spells it.
std::string calm_name(calm_level level);

/// Whether `option` is one of the tone options --brightness, --contrast, --saturation, --gamma.
bool is_tone_option(const std::string& option);

/// Sets the tone value of `option` (--brightness, --contrast, --saturation, --gamma) from
/// `text` as the command line reads it; a bad value throws the command line's message.
void set_tone(tone_settings& tone, const std::string& option, const std::string& text);

/// The name of a dither setting as the command line spells it.
std::string dither_name(dither_kind kind);

/// The name of a scaling as the options spell it without their dashes ("fit", "fill",
/// "stretch"), and back: false for a name that is none of them.
std::string scale_name(scale_kind kind);
bool find_scale_kind(const std::string& name, scale_kind& kind);

/// The zarnit options that convert a picture prepared in this mode.
std::string zarnit_mode_options(fit_mode mode, bool halve_width);

}  // namespace zarnit
