#include "fit/fit_options.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

// The mode options keep zarnit's meaning and its rule that a later mode option wins,
// while -e and -e2 stay set once given.
struct mode_flags {
    enum class base { hires, multicolor, fli, mci, asslace } kind = base::hires;
    bool escos = false;
    bool halve_width = false;
};

const std::array<std::pair<const char*, dither_kind>, 6> dither_names = {{
    {"none", dither_kind::none},
    {"bayer2", dither_kind::bayer2},
    {"bayer4", dither_kind::bayer4},
    {"bayer8", dither_kind::bayer8},
    {"floyd-steinberg", dither_kind::floyd_steinberg},
    {"atkinson", dither_kind::atkinson},
}};

double parse_number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        throw error("option " + option + " expects a number, not '" + text + "'");
    }
    return value;
}

double parse_ranged(const std::string& option, const std::string& text, double low, double high) {
    double value = parse_number(option, text);
    if (value < low || value > high) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", low, high);
        throw error("option " + option + " expects a number from " + range);
    }
    return value;
}

int parse_color(const std::string& option, const std::string& text) {
    double value = parse_number(option, text);
    // The range first: converting a double outside int's range is undefined.
    if (value < 0 || value > 15 || value != std::floor(value)) {
        throw error("option " + option + " expects a colour index 0-15");
    }
    return static_cast<int>(value);
}

void parse_size(const std::string& text, fit_options& options) {
    std::size_t x = text.find('x');
    if (x == std::string::npos) {
        throw error("option --size expects WIDTHxHEIGHT, not '" + text + "'");
    }
    double w = parse_number("--size", text.substr(0, x));
    double h = parse_number("--size", text.substr(x + 1));
    auto whole_in_range = [](double v) { return v >= 1 && v <= 4096 && v == std::floor(v); };
    if (!whole_in_range(w) || !whole_in_range(h)) {
        throw error("option --size expects a width and height from 1 to 4096");
    }
    options.width = static_cast<int>(w);
    options.height = static_cast<int>(h);
}

dither_kind parse_dither(const std::string& text) {
    for (const auto& [name, kind] : dither_names) {
        if (text == name) {
            return kind;
        }
    }
    throw error("unknown dither '" + text +
                "'; use none, bayer2, bayer4, bayer8, floyd-steinberg or atkinson");
}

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

fit_mode resolve_mode(const mode_flags& flags) {
    using base = mode_flags::base;
    if (flags.escos) {
        if (flags.kind == base::mci || flags.kind == base::asslace) {
            throw error("-e and -e2 do not combine with -mci or -ass");
        }
        return flags.kind == base::hires ? fit_mode::escos_hires : fit_mode::escos_multicolor;
    }
    switch (flags.kind) {
        case base::hires:
            return fit_mode::hires;
        case base::multicolor:
            return fit_mode::multicolor;
        case base::fli:
            return fit_mode::fli;
        case base::mci:
            return fit_mode::mci;
        case base::asslace:
            return fit_mode::asslace;
    }
    return fit_mode::hires;
}

}  // namespace

fit_options parse_fit_options(int argc, const char* const* argv) {
    fit_options options;
    mode_flags flags;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw error("option " + arg + " needs an argument");
            }
            return argv[++i];
        };
        using base = mode_flags::base;
        if (arg == "-h") {
            flags.kind = base::hires;
        } else if (arg == "-mc") {
            flags.kind = base::multicolor;
        } else if (arg == "-fli") {
            flags.kind = base::fli;
        } else if (arg == "-mci") {
            flags.kind = base::mci;
        } else if (arg == "-ass") {
            flags.kind = base::asslace;
        } else if (arg == "-e") {
            flags.escos = true;
            flags.halve_width = true;
        } else if (arg == "-e2") {
            flags.escos = true;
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
        } else if (arg == "--palette") {
            options.palette = parse_palette(value());
        } else if (arg == "--brightness") {
            options.tone.brightness = parse_ranged(arg, value(), -1.0, 1.0);
        } else if (arg == "--contrast") {
            options.tone.contrast = parse_ranged(arg, value(), 0.0, 4.0);
        } else if (arg == "--saturation") {
            options.tone.saturation = parse_ranged(arg, value(), 0.0, 4.0);
        } else if (arg == "--gamma") {
            options.tone.gamma = parse_ranged(arg, value(), 0.1, 10.0);
        } else if (arg == "--size") {
            parse_size(value(), options);
        } else if (arg == "--report") {
            options.report_path = value();
        } else if (arg == "--compare") {
            options.compare_path = value();
        } else if (arg == "--help" || arg == "-help") {
            options.show_help = true;
            return options;
        } else if (arg == "--version") {
            options.show_version = true;
            return options;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            throw error("unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() < 2) {
        throw error("expected an input picture and at least one output file; see --help");
    }
    options.mode = resolve_mode(flags);
    options.halve_width = flags.halve_width;
    options.input_path = files[0];
    options.output_paths.assign(files.begin() + 1, files.end());
    return options;
}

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
           "  .prg .d64   the display program of zarnit -p, alone or on a 1541 disk image\n"
           "               (not for -e, -e2)\n"
           "\n"
           "Mode (as zarnit's options; default -h):\n"
           "  -h -mc -fli -mci -ass   hires, multicolor, FLI, MCI, Asslace (320 x 200)\n"
           "  -e, -e2 [-mc]           ESCOS sprite blocks (312 x 210, 312 x 105 with -e2);\n"
           "                          with -e the output is twice as wide, as zarnit halves it\n"
           "Geometry:\n"
           "  --fit | --fill | --stretch   keep all (bars), crop, or distort; default --fit, but\n"
           "                               a picture of the output's size is taken 1:1\n"
           "  --letterbox N                colour of the bars of --fit (0-15; default 0)\n"
           "  --size WxH                   picture size as zarnit sees it\n"
           "Colour:\n"
           "  --dither none|bayer2|bayer4|bayer8|floyd-steinberg|atkinson\n"
           "                               default floyd-steinberg\n"
           "  --brightness B (-1..1)  --contrast C  --saturation S  --gamma G\n"
           "  --palette zarnit|colodore|community\n"
           "                               how the display shows the colours when choosing\n"
           "                               them (default zarnit); the output keeps zarnit's\n"
           "                               palette values\n"
           "Output:\n"
           "  --report FILE.json           shared colours and the error of every cell\n"
           "  --compare FILE.png           the source beside what -h, -mc, -fli, -mci and -ass\n"
           "                               show of it, each with its error from a distance\n"
           "  --version                    print the version and end\n";
}

std::string dither_name(dither_kind kind) {
    for (const auto& [name, value] : dither_names) {
        if (value == kind) {
            return name;
        }
    }
    return "none";
}

std::string zarnit_mode_options(fit_mode mode, bool halve_width) {
    std::string escos = halve_width ? "-e" : "-e2";
    switch (mode) {
        case fit_mode::hires:
            return "-h";
        case fit_mode::multicolor:
            return "-mc";
        case fit_mode::fli:
            return "-fli";
        case fit_mode::mci:
            return "-mci";
        case fit_mode::asslace:
            return "-ass";
        case fit_mode::escos_hires:
            return escos;
        case fit_mode::escos_multicolor:
            return escos + " -mc";
    }
    return "-h";
}

}  // namespace zarnit
