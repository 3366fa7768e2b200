/*
 * Turns the argument list of zarnit-fit into one fit_options value and holds the usage text. A
 * single pass stores plain values straight in the options, but gathers the mode options in
 * mode_flags, because what they mean together is known only at the end of the line. The mode is
 * then resolved before the checks on fonts, glyph counts and picture size, since they read it. A
 * bad argument or combination is thrown as an error that carries the message for the user, while
 * --help and --version return before the final checks.
 */
#include "fit/fit_command_line.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/c64.h"
#include "common/char_screen.h"
#include "common/error.h"
#include "modes/mode_table.h"

namespace zarnit {
namespace {

// The mode options keep zarnit's meaning and its rule that a later mode option wins,
// while -e and -e2 stay set once given.
struct mode_flags {
    // Holds the kind of the last mode option outside ESCOS. Hires also stands for "none given", so
    // later code cannot tell -h from its absence.
    fit_mode kind = fit_mode::hires;
    // Kept apart from kind so that -e -mc and -mc -e both resolve to ESCOS multicolor.
    bool escos = false;
    // Once -e has set this, a later -e2 does not clear it.
    bool halve_width = false;
    /// -chars, -ecm or -petscii: the character mode they chose (-chars with -mc becomes
    /// multicolor characters).
    const character_option* characters = nullptr;
    // The limit itself defaults to 256, so its value cannot show whether --chars was typed. ECM
    // lowers the default, and the other modes refuse the option, on the strength of this flag.
    bool glyph_limit_given = false;
    // The half defaults to upper, so only this flag reveals a --font-half upper given outside
    // -petscii.
    bool font_half_given = false;
};

// Any whole number from 1 up is read here; the mode's own limit is checked once the mode
// is known.
int parse_glyph_limit(const std::string& text) {
    double value = parse_number("--chars", text);
    // parse_number has already refused infinities and NaN, so what passes here is a whole number
    // from 1 up: 0 fails the range and 2.5 differs from its floor.
    if (value < 1 || value != std::floor(value)) {
        throw error("option --chars expects a number of glyphs from 1 to 256");
    }
    // Casting a double beyond int's range is undefined, so large values are cut to 1000000. That
    // is still above every mode's limit: --chars 1e12 with -chars becomes 1000000 and
    // check_character_options refuses it.
    return value > 1e6 ? 1000000 : static_cast<int>(value);
}

// The character modes: -chars takes -h or -mc beside it; -ecm and -petscii stand alone.
fit_mode resolve_character_mode(const mode_flags& flags) {
    // flags.characters must not be null; resolve_mode calls this function only when a character
    // option was given.
    fit_mode chosen = flags.characters->kind;
    std::string flag = flags.characters->flag;
    if (flags.escos) {
        throw error("-e and -e2 do not combine with " + flag);
    }
    // With -ecm -mc the chosen mode is not chars_hires, so this case is passed over and the next
    // test throws.
    if (chosen == fit_mode::chars_hires && flags.kind == fit_mode::multicolor) {
        return fit_mode::chars_multicolor;
    }
    // Hires is also the value when no mode option was given, so it has to pass with every
    // character option.
    if (flags.kind != fit_mode::hires) {
        throw error(zarnit_mode_options(flags.kind, false) + " does not combine with " + flag);
    }
    return chosen;
}

// Reads a colour index for the named option. The text goes through a double, so "6.0" is taken as
// 6, while 3.5, -1 and 16 throw.
int parse_color(const std::string& option, const std::string& text) {
    double value = parse_number(option, text);
    // The range first: converting a double outside int's range is undefined.
    if (value < 0 || value > 15 || value != std::floor(value)) {
        throw error("option " + option + " expects a colour index 0-15");
    }
    return static_cast<int>(value);
}

// Splits the text at the first 'x' and reads each side as a number, so 320x200 gives 320 and 200.
// An empty side, as in "320x", throws in parse_number, and so does the "200x1" left over from
// "320x200x1". The options change only after both sides have passed.
void parse_size(const std::string& text, fit_options& options) {
    std::size_t x = text.find('x');
    if (x == std::string::npos) {
        throw error("option --size expects WIDTHxHEIGHT, not '" + text + "'");
    }
    double w = parse_number("--size", text.substr(0, x));
    double h = parse_number("--size", text.substr(x + 1));
    // The lower bound of 1 keeps 0 free as the mark for "no --size", which the later checks and
    // the geometry rely on. The upper bound makes the casts below well defined.
    auto whole_in_range = [](double v) { return v >= 1 && v <= 4096 && v == std::floor(v); };
    if (!whole_in_range(w) || !whole_in_range(h)) {
        throw error("option --size expects a width and height from 1 to 4096");
    }
    options.width = static_cast<int>(w);
    options.height = static_cast<int>(h);
}

// Matches the name exactly, including its case. A new palette needs an entry in this table and its
// name in both the error message and the usage text.
display_palette parse_palette(const std::string& text) {
    const std::pair<const char*, display_palette> names[] = {
        {"zarnit", display_palette::zarnit},
        {"colodore", display_palette::colodore},
        {"community", display_palette::community},
    };
    for (const auto& [name, palette] : names) {
        if (text == name) {
            return palette;
        }
    }
    throw error("unknown palette '" + text + "'; use zarnit, colodore or community");
}

// Reduces the gathered flags to one mode: a character option decides first, then -e or -e2, and
// otherwise the last plain mode option stands. It must run after the whole line is read, as a flag
// that changes the result may come last.
fit_mode resolve_mode(const mode_flags& flags) {
    if (flags.characters) {
        return resolve_character_mode(flags);
    }
    // No character option was given if control gets here, so a glyph limit would have nothing to
    // act on.
    if (flags.glyph_limit_given) {
        throw error("option --chars applies to the character modes (-chars, -ecm, -petscii)");
    }
    if (flags.escos) {
        if (flags.kind == fit_mode::mci || flags.kind == fit_mode::asslace) {
            throw error("-e and -e2 do not combine with -mci or -ass");
        }
        // With MCI and Asslace refused above, every kind other than hires counts as multicolor for
        // ESCOS.
        return flags.kind == fit_mode::hires ? fit_mode::escos_hires : fit_mode::escos_multicolor;
    }
    return flags.kind;
}

// -petscii takes its glyphs from --font, which no other mode reads.
void check_font_options(const fit_options& options, const mode_flags& flags) {
    bool petscii = options.mode == fit_mode::petscii;
    // An empty path counts as no font, so --font with an empty argument gets this message too.
    if (petscii && options.font_path.empty()) {
        throw error("-petscii needs the machine's character set: give it with --font FILE");
    }
    // Either font option is enough to refuse the line. The message names --font if a path was
    // given, even when --font-half was given as well.
    if (!petscii && (!options.font_path.empty() || flags.font_half_given)) {
        throw error(
            std::string(options.font_path.empty() ? "option --font-half" : "option --font") +
            " applies to the -petscii mode only");
    }
    // The font fixes the glyph set in this mode, so any --chars is refused, even --chars 256,
    // which equals the default.
    if (petscii && flags.glyph_limit_given) {
        throw error("option --chars: the -petscii mode shows the 256 glyphs of --font");
    }
}

// The fit keeps about 100 bytes for every pixel zarnit reads of the picture (the search's
// state alone is 64), and its search works on the whole picture at once: a limit on those
// pixels keeps it within 1 GB. Where zarnit reads every pixel (-h, -mci, -ass, ESCOS hires)
// that allows half of 4096 x 4096.
constexpr long long max_read_pixels = 4096LL * 2048;

// --compare fits the picture once in each bitmap mode (hires among them) and keeps every
// panel: at most half as many pixels again as a hires fit takes.
constexpr long long max_compared_pixels = max_read_pixels / 2;

// Needs options.mode and options.halve_width in their final state, because together they select
// the mode's row and with it the pixel width used for the count.
void check_size_limit(const fit_options& options) {
    // parse_size sets width and height together and never to 0, so the width alone tells that
    // --size is absent. The default sizes are far below both limits.
    if (options.width == 0) {
        return;
    }
    // This limit is the tighter one for a comparison, so it is tested first, whatever the chosen
    // mode is. 2048 x 2048 gives 4194304 pixels, exactly the maximum, and passes.
    if (!options.compare_path.empty() &&
        static_cast<long long>(options.width) * options.height > max_compared_pixels) {
        throw error("option --compare: at most " + std::to_string(max_compared_pixels) +
                    " pixels (such as 2048 x 2048), as it fits the picture in every mode");
    }
    const mode_row& mode = mode_row_of(options.mode, options.halve_width);
    // Counts the pixels that zarnit reads rather than those of --size. At 4096 x 4096, a pixel
    // width of 2 gives 2048 x 4096 = 8388608, which just passes, while a pixel width of 1 gives
    // 16777216 and is refused.
    long long read = static_cast<long long>(options.width / mode.pixel_width) * options.height;
    if (read > max_read_pixels) {
        // Converts the limit back into pixels of --size for the message: a pixel width of 1 gives
        // 8388608 pixels, such as 4096 x 2048.
        long long most = max_read_pixels * mode.pixel_width;
        throw error("option --size: the " + std::string(mode.options) + " mode takes at most " +
                    std::to_string(most) + " pixels (such as 4096 x " +
                    std::to_string(most / 4096) + ")");
    }
}

// A screen of characters is the machine's 40 x 25 cells.
void check_character_options(const fit_options& options) {
    // For the modes that return here the glyph limit still has its default, as resolve_mode has
    // refused --chars for them.
    if (!is_character_mode(options.mode)) {
        return;
    }
    std::string mode = zarnit_mode_options(options.mode, false);
    // A width of 0 passes because the default for these modes is the full screen, and an explicit
    // 320x200 passes as well.
    if (options.width != 0 && (options.width != screen_width || options.height != screen_height)) {
        throw error("option --size: the " + mode + " mode shows 320 x 200 pixels only");
    }
    if (!options.report_path.empty()) {
        throw error("option --report: the " + mode + " mode has no report");
    }
    if (!options.compare_path.empty()) {
        throw error("option --compare: the " + mode + " mode has no comparison");
    }
    // Comes before the general limit so that --chars 100 with -ecm is refused, and so that a
    // larger number gets the message naming 64 instead of 256.
    if (options.mode == fit_mode::ecm && options.glyph_limit > ecm_glyphs) {
        throw error("option --chars: the " + mode + " mode shows at most 64 glyphs");
    }
    // Refuses numbers such as 300 in the remaining character modes, and also the values that
    // parse_glyph_limit cut to 1000000.
    if (options.glyph_limit > most_glyphs) {
        throw error("option --chars expects a number of glyphs from 1 to 256");
    }
}

}  // namespace

// Walks the arguments once from index 1, then validates the result in a fixed order. When an
// option that takes a value is repeated, the last value stays. File names may stand between
// options; the first is the input and the rest are outputs in the order given.
fit_options parse_fit_options(int argc, const char* const* argv) {
    fit_options options;
    mode_flags flags;
    std::vector<std::string> files;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Once "--" has been seen, every further argument is a file name, including a second "--".
        if (options_ended) {
            files.push_back(arg);
            continue;
        }
        // Fetches the option's argument and moves i past it, so the loop does not read it again as
        // an option; each branch may therefore call it only once. The argument is taken even when
        // it starts with a dash, which is what makes --brightness -0.5 work.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw error("option " + arg + " needs an argument");
            }
            return argv[++i];
        };
        if (arg == "--") {
            options_ended = true;
        } else if (const mode_option* mode = find_mode_option(arg)) {
            if (mode->escos) {
                flags.escos = true;
                flags.halve_width = flags.halve_width || mode->halve_width;
            } else {
                flags.kind = mode->kind;
            }
        } else if (const character_option* characters = find_character_option(arg)) {
            // Two different character options are an error, unlike plain mode options, where the
            // later wins. The test compares table entries by address.
            if (flags.characters && flags.characters != characters) {
                throw error(std::string(flags.characters->flag) + " does not combine with " +
                            characters->flag);
            }
            flags.characters = characters;
        } else if (arg == "--chars") {
            options.glyph_limit = parse_glyph_limit(value());
            flags.glyph_limit_given = true;
        } else if (arg == "--font") {
            options.font_path = value();
        } else if (arg == "--font-half") {
            std::string half = value();
            if (half != "upper" && half != "lower") {
                throw error("option --font-half expects upper or lower, not '" + half + "'");
            }
            options.half = half == "upper" ? font_half::upper : font_half::lower;
            flags.font_half_given = true;
        } else if (arg == "--fit") {
            options.scale = scale_kind::fit;
            options.scale_chosen = true;
        } else if (arg == "--fill") {
            options.scale = scale_kind::fill;
            options.scale_chosen = true;
        } else if (arg == "--stretch") {
            options.scale = scale_kind::stretch;
            options.scale_chosen = true;
        } else if (arg == "--letterbox") {
            options.letterbox_color = parse_color(arg, value());
        } else if (arg == "--dither") {
            options.dither = parse_dither(value());
        } else if (arg == "--calm") {
            options.calm = parse_calm(value());
        } else if (arg == "--palette") {
            options.palette = parse_palette(value());
        } else if (is_tone_option(arg)) {
            set_tone(options.tone, arg, value());
        } else if (arg == "--size") {
            parse_size(value(), options);
        } else if (arg == "--report") {
            options.report_path = value();
        } else if (arg == "--compare") {
            options.compare_path = value();
        } else if (arg == "--no-crunch") {
            options.crunch = false;
        } else if (arg == "--help" || arg == "-help") {
            // Ends the parse at once, with the mode unresolved and the paths possibly empty, so
            // the caller has to look at show_help and show_version before using anything else.
            // Mistakes earlier on the line have already thrown; later arguments are not read.
            options.show_help = true;
            return options;
        } else if (arg == "--version") {
            options.show_version = true;
            return options;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            throw error("unknown option '" + arg + "'");
        } else {
            // A lone "-" and an empty argument also end up here as file names.
            files.push_back(arg);
        }
    }
    // Tested before the modes are resolved, so a line that lacks files gets this message even if
    // its mode options clash as well.
    if (files.size() < 2) {
        throw error("expected an input picture and at least one output file; see --help");
    }
    options.mode = resolve_mode(flags);
    check_font_options(options, flags);
    // Without this step a plain -ecm would keep the general default of 256 and fail the limit of
    // 64 in check_character_options.
    if (options.mode == fit_mode::ecm && !flags.glyph_limit_given) {
        options.glyph_limit = ecm_glyphs;
    }
    // Must be set before check_size_limit, which looks up the mode's row with it.
    options.halve_width = flags.halve_width;
    check_character_options(options);
    check_size_limit(options);
    options.input_path = files[0];
    // At least two files are present, so this list is never empty.
    options.output_paths.assign(files.begin() + 1, files.end());
    return options;
}

// The defaults, limits and names in this text are written out by hand and must follow any change
// in the parser or in the defaults of fit_options. For instance, "4096 x 2048" repeats
// max_read_pixels and "2048 x 2048" repeats max_compared_pixels.
std::string fit_usage() {
    return "usage: zarnit-fit [options] IN OUT...\n"
           "\n"
           "Scales any picture to a zarnit mode's size and reduces its colours so that zarnit\n"
           "converts it in that mode. Each OUT gets the one fit in the format of its extension:\n"
           "  .png   the fitted picture, for zarnit\n"
           "  .kla .ocp   Koala Paint, Advanced Art Studio (-mc)\n"
           "  .art        Art Studio (-h)\n"
           "  .bml        FLI Graph (-fli)\n"
           "  .mci        TruePaint (-mci; both frames on one background)\n"
           "  .prg .d64   the display program, crunched, alone or on a 1541 disk image\n"
           "               (not for -e, -e2)\n"
           "  .chr .scr .col   character modes: the glyphs (8 bytes each, in code order), the\n"
           "               1000 screen codes and the 1000 colour RAM values; the shared\n"
           "               colours are printed (background: n)\n"
           "  .seq        -petscii: the screen as PETSCII codes, colour and reverse codes\n"
           "\n"
           "Mode (as zarnit's options; default -h):\n"
           "  -h -mc -fli -mci -ass   hires, multicolor, FLI, MCI, Asslace (320 x 200)\n"
           "  -e, -e2 [-mc]           ESCOS sprite blocks (312 x 210, 312 x 105 with -e2);\n"
           "                          with -e the output is twice as wide, as zarnit halves it\n"
           "  -chars [--chars N]      hires characters: at most N glyphs (default 256), each\n"
           "                          cell one glyph in its own colour over one background\n"
           "  -chars -mc [--chars N]  multicolor characters: colour RAM 8-15 makes a cell\n"
           "                          double-wide pixels of the background, d022, d023 and\n"
           "                          its colour 0-7, below 8 hires (d022: n, d023: n printed)\n"
           "  -ecm [--chars N]        extended background colours: at most N glyphs (default\n"
           "                          and most 64), each cell one of four backgrounds and its\n"
           "                          own colour (d022: n, d023: n, d024: n printed)\n"
           "  -petscii --font FILE [--font-half upper|lower]\n"
           "                          the machine's own glyphs, from FILE: a 4096-byte\n"
           "                          character ROM image (the half chosen; default upper) or\n"
           "                          2048 bytes of 256 glyphs; each cell a code and colour\n"
           "                          over one background; .seq: the screen as a PETSCII stream\n"
           "Geometry:\n"
           "  --fit | --fill | --stretch   keep all (bars), crop, or distort; default --fit, but\n"
           "                               a picture of the output's size is taken 1:1\n"
           "  --letterbox N                colour of the bars of --fit (0-15; default 0)\n"
           "  --size WxH                   picture size as zarnit sees it, up to 4096 x 4096;\n"
           "                               at most 4096 x 2048 pixels in -h, -mci, -ass,\n"
           "                               -e and -e2\n"
           "Colour:\n"
           "  --dither none|bayer2|bayer4|bayer8|floyd-steinberg|atkinson\n"
           "                               default floyd-steinberg\n"
           "  --calm off|low|medium|high   with error diffusion, how much colour accuracy\n"
           "                               from a distance gives way to calm: even patterns\n"
           "                               in flat areas, less noise (default medium)\n"
           "  --brightness B (-1..1)  --contrast C  --saturation S  --gamma G\n"
           "  --palette zarnit|colodore|community\n"
           "                               how the display shows the colours when choosing\n"
           "                               them (default zarnit); the output keeps zarnit's\n"
           "                               palette values\n"
           "Output:\n"
           "  --report FILE.json           shared colours and the error of every cell\n"
           "  --compare FILE.png           the source beside what -h, -mc, -fli, -mci and -ass\n"
           "                               show of it, each with its error from a distance\n"
           "                               (--size at most 2048 x 2048 pixels)\n"
           "  --no-crunch                  .prg and .d64 hold the program of zarnit -p as it is\n"
           "  --version                    print the version and end\n"
           "  --                           the arguments after it are file names, even those\n"
           "                               that start with \"-\"\n";
}

}  // namespace zarnit
