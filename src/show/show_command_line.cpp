/*
 * Turns the argument list of zarnit-show into a show_options value, or throws a message for the
 * user. One pass over the arguments collects file names, each with the mode in force at that
 * point; the checks that need the whole line follow the loop. The last file name becomes the
 * output and its extension selects between one program and a disk image.
 */
#include "show/show_command_line.h"

#include <cmath>

#include "common/error.h"
#include "fit/fit_options.h"
#include "prg/show_program.h"

namespace zarnit {
namespace {

// The comparison with the floor refuses fractions such as 2.5, and NaN too, since NaN differs from
// itself although it passes both range tests. The cast therefore sees only a whole number between
// the two int bounds.
int parse_whole(const std::string& option, const std::string& text, int lowest, int highest) {
    double value = parse_number(option, text);
    if (value < lowest || value > highest || value != std::floor(value)) {
        throw error("option " + option + " expects a whole number from " + std::to_string(lowest) +
                    " to " + std::to_string(highest));
    }
    return static_cast<int>(value);
}

// Ignores the case of the path's ending: "SHOW.D64" matches ".d64". The extension itself must be
// passed in lower case. A path that consists of the extension alone does not match, because
// something has to stand before it.
bool has_extension(const std::string& path, const std::string& extension) {
    if (path.size() <= extension.size()) {
        return false;
    }
    std::string end = path.substr(path.size() - extension.size());
    for (char& c : end) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return end == extension;
}

}  // namespace

show_options parse_show_options(int argc, const char* const* argv) {
    show_options options;
    fit_mode mode = fit_mode::hires;
    std::vector<show_input> files;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_ended) {
            files.push_back({arg, mode});
            continue;
        }
        // Takes the following argument as the option's value and moves i past it, so the loop does
        // not read it again as a file or option. Call it at most once per option. The value may
        // itself start with "-".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw error("option " + arg + " needs an argument");
            }
            return argv[++i];
        };
        if (arg == "--") {
            options_ended = true;
        } else if (const mode_option* chosen = find_mode_option(arg)) {
            if (chosen->escos) {
                throw error("option " + arg +
                            ": a show holds -h, -mc, -fli, -mci and -ass pictures only");
            }
            // The mode stays in force until another mode option, so "a.png -mc b.png c.png
            // out.prg" gives a.png the hires default and the other two pictures -mc.
            mode = chosen->kind;
        } else if (arg == "--seconds") {
            options.seconds = parse_whole(arg, value(), 1, show_seconds_limit);
        } else if (arg == "--music") {
            options.music_path = value();
        } else if (arg == "--song") {
            // The range starts at 1, which keeps 0 in options.song free to mean that no song was
            // chosen.
            options.song = parse_whole(arg, value(), 1, 256);
        } else if (arg == "--help" || arg == "-help") {
            // Returns at once, before the checks after the loop, so help works without file names.
            // Arguments to the right are not looked at, but a wrong one to the left has already
            // thrown.
            options.show_help = true;
            return options;
        } else if (arg == "--version") {
            options.show_version = true;
            // A lone "-" and an empty argument are not options; both fall through to the file
            // names.
            return options;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            throw error("unknown option '" + arg + "'");
        } else {
            files.push_back({arg, mode});
        }
    }
    if (files.size() < 2) {
        throw error("expected at least one picture and the output file; see --help");
    }
    // The output went through the same list as the pictures; the mode stored with it is dropped
    // here. It is removed before the pictures are counted against the limit.
    options.output_path = files.back().path;
    files.pop_back();
    options.disk = has_extension(options.output_path, ".d64");
    if (!options.disk && !has_extension(options.output_path, ".prg")) {
        throw error(options.output_path + ": the show is written to a .prg or .d64 file");
    }
    if (files.size() > show_picture_limit) {
        throw error("a show holds at most " + std::to_string(show_picture_limit) +
                    " pictures, not " + std::to_string(files.size()));
    }
    if (options.song != 0 && options.music_path.empty()) {
        throw error("option --song needs --music");
    }
    options.pictures = files;
    return options;
}

// Ranges and defaults are spelled out as plain text, so a change to show_options or to the limits
// in parse_show_options must be repeated here by hand.
std::string show_usage() {
    return "usage: zarnit-show [options] PICTURE... OUT.prg|OUT.d64\n"
           "\n"
           "Fits every picture as zarnit-fit does (a picture that already keeps the mode's\n"
           "limits is taken as it is) and writes one program that shows them in turn, each\n"
           "for some seconds or until a key is pressed, in a loop. Load it and RUN (it starts\n"
           "with SYS 2061). The crunched pictures (and the tune) must fit in the memory from\n"
           "$1000 to $BFFF: a .prg refuses pictures that do not, a .d64 holds as many shows\n"
           "as they need (up to 8), each named after its first picture.\n"
           "\n"
           "Mode of the pictures that follow it (default -h):\n"
           "  -h -mc           hires, multicolor (320 x 200)\n"
           "  -fli             FLI: multicolor with a screen RAM for every pixel row\n"
           "  -mci -ass        MCI, Asslace: two multicolor frames shown in turn; their\n"
           "                   shows keep $8000-$BFFF for the second frame\n"
           "Show:\n"
           "  --seconds N      how long each picture stays (1-600; default 5)\n"
           "  --music FILE     a PSID tune (.sid), played throughout the show\n"
           "  --song N         the tune's song to play (default its start song)\n"
           "  --version        print the version and end\n"
           "  --               the arguments after it are file names, even those that\n"
           "                   start with \"-\"\n";
}

}  // namespace zarnit
