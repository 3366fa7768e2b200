/*
 * Translates between the text of options and the values in fit_options. Each table pairs spellings
 * with enum values, and is searched by name when parsing and by value when naming, so both
 * directions agree. Numbers pass through parse_number, and the tone options add the range held in
 * their table entry. Text that cannot be read throws a message for the user, except in
 * find_scale_kind, which returns false.
 */
#include "fit/fit_options.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "common/error.h"
#include "modes/mode_table.h"

namespace zarnit {
namespace {

// A new dither needs an entry here and a larger array size, and its name in the message of
// parse_dither, which lists the names by hand.
const std::array<std::pair<const char*, dither_kind>, 6> dither_names = {{
    {"none", dither_kind::none},
    {"bayer2", dither_kind::bayer2},
    {"bayer4", dither_kind::bayer4},
    {"bayer8", dither_kind::bayer8},
    {"floyd-steinberg", dither_kind::floyd_steinberg},
    {"atkinson", dither_kind::atkinson},
}};

const std::array<std::pair<const char*, calm_level>, 4> calm_names = {{
    {"off", calm_level::off},
    {"low", calm_level::low},
    {"medium", calm_level::medium},
    {"high", calm_level::high},
}};

const std::array<std::pair<const char*, scale_kind>, 3> scale_names = {{
    {"fit", scale_kind::fit},
    {"fill", scale_kind::fill},
    {"stretch", scale_kind::stretch},
}};

// Both ends of the range are accepted.
double parse_ranged(const std::string& option, const std::string& text, double low, double high) {
    double value = parse_number(option, text);
    if (value < low || value > high) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", low, high);
        throw error("option " + option + " expects a number from " + range);
    }
    return value;
}

// The member pointer lets set_tone write the right field without a branch for each option.
struct tone_option {
    const char* name;
    double tone_settings::*field;
    double low;
    double high;
};

// Gamma starts at 0.1 rather than 0 because its reciprocal serves as the exponent.
constexpr std::array<tone_option, 4> tone_options = {{
    {"--brightness", &tone_settings::brightness, -1.0, 1.0},
    {"--contrast", &tone_settings::contrast, 0.0, 4.0},
    {"--saturation", &tone_settings::saturation, 0.0, 4.0},
    {"--gamma", &tone_settings::gamma, 0.1, 10.0},
}};

}  // namespace

double parse_number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old value would make a good
    // number fail.
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // Text must be used up to its end, so "12abc" is refused. Empty text needs its own test, as
    // end then points at the terminator; "1e400" fails through errno, and "inf" and "nan" through
    // isfinite.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        throw error("option " + option + " expects a number, not '" + text + "'");
    }
    return value;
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

calm_level parse_calm(const std::string& text) {
    for (const auto& [name, level] : calm_names) {
        if (text == name) {
            return level;
        }
    }
    throw error("unknown calm '" + text + "'; use off, low, medium or high");
}

std::string calm_name(calm_level level) {
    for (const auto& [name, value] : calm_names) {
        if (value == level) {
            return name;
        }
    }
    // All four levels are in the table, so this only serves a value outside the enumerators.
    return "off";
}

bool is_tone_option(const std::string& option) {
    for (const tone_option& tone : tone_options) {
        if (option == tone.name) {
            return true;
        }
    }
    return false;
}

void set_tone(tone_settings& tone, const std::string& option, const std::string& text) {
    for (const tone_option& entry : tone_options) {
        if (option == entry.name) {
            tone.*entry.field = parse_ranged(option, text, entry.low, entry.high);
            return;
        }
    }
    throw error("unknown option '" + option + "'");
}

std::string dither_name(dither_kind kind) {
    for (const auto& [name, value] : dither_names) {
        if (value == kind) {
            return name;
        }
    }
    return "none";
}

std::string scale_name(scale_kind kind) {
    for (const auto& [name, value] : scale_names) {
        if (value == kind) {
            return name;
        }
    }
    return "fit";
}

// On an unknown name, kind keeps the value it had.
bool find_scale_kind(const std::string& name, scale_kind& kind) {
    for (const auto& [text, value] : scale_names) {
        if (name == text) {
            kind = value;
            return true;
        }
    }
    return false;
}

std::string zarnit_mode_options(fit_mode mode, bool halve_width) {
    return std::string(mode_row_of(mode, halve_width).options);
}

}  // namespace zarnit
