/*
 * Turns the viewer's command line into view_settings. parse_view_command_line walks the arguments
 * once: it handles the double-dash switches itself, gives other dashed arguments to apply_option,
 * and collects the rest as names. argument_reader holds the position that both share, so an option
 * that takes a value consumes the next argument before the loop goes on. Whether options suit the
 * picture is not judged here; only their spelling, their ranges, the number of names and the
 * output's ending are.
 */
#include "view/view_command_line.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "modes/mode_table.h"
#include "prg/show_program.h"

namespace zarnit {

// The limits named in this text, such as 16 for -scale and 8192 for -width, are repeated as
// constants below and must be changed together with them.
const char* const view_usage_text =
    "usage: zarnit-view [options] PICTURE OUT.png\n"
    "\n"
    "Renders, as a PNG, what a PAL C64 shows from the data files that zarnit wrote for\n"
    "PICTURE (PICTURE.bin, PICTURE-v.bin, ...). Repeat the options of the conversion.\n"
    "\n"
    "-h: hires (default)\n"
    "-mc: multicolor\n"
    "-fli: FLI\n"
    "-mci: MCI\n"
    "-ass: Asslace\n"
    "-e: ESCOS sprites (no vertical stretch)\n"
    "-e2: ESCOS sprites (2x vertical stretch)\n"
    "-chars: a character screen of zarnit-fit: PICTURE.chr, PICTURE.scr and PICTURE.col\n"
    "   (PICTURE may name any of them); -bg n: the colour it printed as \"background\"\n"
    "   A display program (.prg) of a character screen from zarnit-fit shows as it is.\n"
    "-chars -mc: multicolor characters; -d022 n, -d023 n: their two shared colours\n"
    "-ecm: an ECM character screen of zarnit-fit (files as -chars); -bg n, -d022 n,\n"
    "   -d023 n, -d024 n: its four backgrounds\n"
    "-s: hires with sprite overlays\n"
    "-u: unique chars with map file\n"
    "-y n: custom char/sprite height\n"
    "-bg n: background colour that zarnit printed as \"bgcolor\" (frame 1 with -mci, -ass)\n"
    "-bg2 n: background colour of frame 2 with -mci, -ass (default: the -bg colour)\n"
    "-d025 n, -d026 n: shared sprite colours of ESCOS multicolor (default 0 and 1)\n"
    "-border n: border colour (default 0)\n"
    "-frame 1|2: render one frame of -mci, -ass (default: the average of both frames in\n"
    "   linear light, as the eye mixes them)\n"
    "-picture n: a show of zarnit-show: render its picture n (default 1)\n"
    "-flidata: FLI: show the data in the three leftmost character columns instead of the\n"
    "   light grey that the machine shows there (the FLI bug)\n"
    "-scale n: enlarge the picture n times (1-16)\n"
    "-withborder: draw the border around the picture\n"
    "-width n: width of the picture that zarnit was given (default 320, at most 8192)\n"
    "-d, -p: accepted and ignored\n"
    "--force: write OUT.png even when its name does not end in .png\n"
    "--version: print the version and end\n"
    "--: the arguments after it are names, even those that start with \"-\"\n"
    "\n"
    "The files do not carry the picture's width: cells fill rows of -width pixels\n"
    "(halved with -e), and the number of rows follows from the size of the files.\n"
    "\n"
    "PICTURE may also be a Koala Paint (.kla), Advanced Art Studio (.ocp), Art Studio\n"
    "(.art), FLI Graph (.bml) or TruePaint (.mci) file, recognised by its load address\n"
    "and size. It carries its own mode and colours: only -border (instead of the file's\n"
    "border), -frame, -flidata, -scale and -withborder apply. So does a display\n"
    "program of zarnit -p or zarnit-fit (.prg), crunched or not, recognised by its\n"
    "BASIC line \"SYS 2061\", and a show of zarnit-show (with -picture).\n";

namespace {

// Compares the last four characters without regard to case, so "OUT.PNG" passes. Only A to Z are
// folded, by hand, which keeps the result independent of the locale.
bool names_png_file(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ending = name.substr(name.size() - 4);
    for (char& c : ending) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return ending == ".png";
}

/// An integer as zarnit reads option values: an optional minus sign, then decimal digits, or
/// digits after 0x, 0o or 0b.
bool parse_integer(std::string_view text, long& value) {
    // The sign comes off before the prefix is looked for, so "-0b11" reads as -3.
    bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0') {
        char prefix = text[1];
        // A leading zero alone does not change the base: "010" is ten, while "0o10" is eight and
        // "0x1F" is 31. Only the hex prefix may be in upper case.
        base = prefix == 'x' || prefix == 'X' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10) {
            text.remove_prefix(2);
        }
    }
    // Catches an empty argument and a lone minus sign; the length limit applies to the digits
    // without sign and prefix.
    if (text.empty() || text.size() > 12) {
        return false;
    }
    value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : base;
        // Characters that are no digits were given the value `base` and fail here together with
        // digits too large for the base, such as 2 in binary. By then `value` may hold the digits
        // read so far, so a caller must not use it when the result is false.
        if (digit >= base) {
            return false;
        }
        value = value * base + digit;
    }
    if (negative) {
        value = -value;
    }
    return true;
}

// Hands out the arguments one by one. It keeps the pointer to the caller's array and does not copy
// it.
class argument_reader {
public:
    argument_reader(int argc, char** argv) : m_argc(argc), m_argv(argv) {}

    bool done() const { return m_next >= m_argc; }
    // Does not test for the end, so done() must be asked first.
    std::string next() { return m_argv[m_next++]; }

    /// The value after `option`, which must lie in [low, high].
    int value_of(const std::string& option, long low, long high) {
        if (done()) {
            throw error("zarnit-view: option " + option + " needs a value");
        }
        // Takes the next argument whatever it looks like: in "-bg -mc" the text "-mc" is read as
        // the value and refused, not treated as an option.
        std::string text = next();
        long value = 0;
        if (!parse_integer(text, value) || value < low || value > high) {
            throw error("zarnit-view: option " + option + " expects a number from " +
                        std::to_string(low) + " to " + std::to_string(high) + ", not '" + text +
                        "'");
        }
        // The cast loses nothing, since the value lies within bounds that the callers give as
        // ints.
        return static_cast<int>(value);
    }

private:
    int m_argc;
    char** m_argv;
    // Starts at 1 to step over the program's name.
    int m_next = 1;
};

// Palette indices run from 0, so the highest one is a step below the size.
constexpr int last_color = palette_size - 1;
constexpr int largest_scale = 16;
// zarnit-fit makes ESCOS pictures for -e up to 8192 pixels wide, which zarnit halves.
constexpr int largest_width = 8192;
constexpr int largest_cell_height = 256;

/// Applies one option; false when `option` is none of ours.
bool apply_option(const std::string& option, argument_reader& arguments, view_settings& view) {
    conversion_options& conversion = view.conversion;
    // The mode and character options are looked up in tables shared through the included headers;
    // the chain below holds the options spelled out here. An option given twice simply overwrites,
    // so the last value stands.
    if (const mode_option* mode = find_mode_option(option)) {
        apply_mode_option(*mode, conversion);
    } else if (find_character_option(option)) {
        view.characters = true;
        // Once set, ecm stays set, so "-ecm -chars" and "-chars -ecm" mean the same.
        view.ecm = view.ecm || option == "-ecm";
    } else if (option == "-d022") {
        view.d022_color = arguments.value_of(option, 0, last_color);
    } else if (option == "-d023") {
        view.d023_color = arguments.value_of(option, 0, last_color);
    } else if (option == "-d024") {
        view.d024_color = arguments.value_of(option, 0, last_color);
    } else if (option == "-s") {
        conversion.sprite_overlays = true;
    } else if (option == "-u") {
        conversion.unique_chars = true;
    } else if (option == "-d") {
        conversion.debug = true;
    } else if (option == "-p") {
        // Accepted so that a conversion's options can be repeated; it changes no data file.
    } else if (option == "-y") {
        conversion.custom_height = arguments.value_of(option, 0, largest_cell_height);
    } else if (option == "-bg") {
        conversion.bg_color = arguments.value_of(option, 0, last_color);
    } else if (option == "-bg2") {
        view.bg2_color = arguments.value_of(option, 0, last_color);
    } else if (option == "-border") {
        conversion.border_color = arguments.value_of(option, 0, last_color);
    } else if (option == "-d025") {
        view.sprite_color_1 = arguments.value_of(option, 0, last_color);
    } else if (option == "-d026") {
        view.sprite_color_2 = arguments.value_of(option, 0, last_color);
    } else if (option == "-frame") {
        // 0 is refused here because render_picture uses it for the average of both frames, which
        // is had by leaving the option out.
        view.frame = arguments.value_of(option, 1, 2);
    } else if (option == "-picture") {
        view.show_picture = arguments.value_of(option, 1, static_cast<int>(show_picture_limit));
    } else if (option == "-scale") {
        view.scale = arguments.value_of(option, 1, largest_scale);
    } else if (option == "-width") {
        view.picture_width = arguments.value_of(option, 1, largest_width);
    } else if (option == "-withborder") {
        view.with_border = true;
    } else if (option == "-flidata") {
        view.fli_bug_data = true;
    } else {
        // Nothing has been consumed or changed at this point, and the caller words the message.
        return false;
    }
    return true;
}

}  // namespace

view_settings parse_view_command_line(int argc, char** argv, bool& help_asked) {
    view_settings view;
    std::vector<std::string> names;
    argument_reader arguments(argc, argv);
    help_asked = false;
    bool options_ended = false;
    while (!arguments.done()) {
        std::string argument = arguments.next();
        // Tested before anything else, so after "--" even "--force" or a second "--" is a name.
        if (options_ended) {
            names.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == "--force") {
            view.force_output = true;
            continue;
        }
        if (argument == "-help" || argument == "--help") {
            // Returns at once, without the checks on names and output, so that help works with no
            // other arguments. An error in an argument before it is still reported first. The
            // version switch below works the same way.
            help_asked = true;
            return view;
        }
        if (argument == "--version") {
            view.version_asked = true;
            return view;
        }
        // A single "-" is too short to be an option and counts as a name.
        if (argument.size() > 1 && argument.front() == '-') {
            if (!apply_option(argument, arguments, view)) {
                throw error("zarnit-view: unknown option " + argument);
            }
            // Records the spelling without its value, and only after the option was accepted. The
            // switches handled above, such as --force, do not get into this list.
            view.options_given.push_back(argument);
        } else {
            names.push_back(argument);
        }
    }
    // Counted after the loop, so options may stand before, between or after the two names. The
    // first name is the picture, the second the output.
    if (names.size() != 2) {
        throw error("zarnit-view: expected PICTURE OUT.png, got " + std::to_string(names.size()) +
                    " names (zarnit-view -help tells more)");
    }
    view.picture = names[0];
    view.output = names[1];
    // Comes last because --force may follow the output name on the command line.
    if (!view.force_output && !names_png_file(view.output)) {
        throw error("zarnit-view: " + view.output +
                    ": the output is a PNG picture, so its name must end in .png (--force "
                    "writes it under any name)");
    }
    return view;
}

}  // namespace zarnit
