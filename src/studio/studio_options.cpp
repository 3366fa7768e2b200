/*
 * Turns the parameters of one page request into the options of the fit and of the conversion, and
 * lists the mode names the page can offer. parse_studio_options refuses unknown names first and
 * then settles the mode, because the conversion options are derived from it. The remaining
 * parameters are laid over the defaults where they are present. A value that cannot be read is
 * thrown as an error, so the caller gets complete options or none.
 */
#include "studio/studio_options.h"

#include <array>
#include <charconv>
#include <set>
#include <utility>

#include "common/error.h"
#include "fit/fit_conversion.h"
#include "modes/mode_table.h"

namespace zarnit {
namespace {

// "as-it-is" chooses no scaling: the fitter then takes a picture of the output's size 1:1 and
// fits any other, as zarnit-fit does without a scaling option.
const char* const as_it_is = "as-it-is";

// The tone parameters, read as zarnit-fit reads "--NAME VALUE".
const std::array<const char*, 4> tone_parameters = {"brightness", "contrast", "saturation",
                                                    "gamma"};

// A parameter that is read further down must be listed here too, or parse_studio_options refuses
// it before reading it.
const std::set<std::string> known_parameters = {
    "mode", "scale", "dither", "calm", "brightness", "contrast", "saturation", "gamma", "border"};

// ESCOS is fitted for -e, whose blocks keep their height on the screen.
const mode_row& find_mode(const std::string& name) {
    if (const mode_row* row = find_studio_mode(name)) {
        return *row;
    }
    throw error("unknown mode '" + name + "'");
}

scale_kind find_scale(const std::string& name) {
    scale_kind kind = scale_kind::fit;
    if (find_scale_kind(name, kind)) {
        return kind;
    }
    throw error("unknown scale '" + name + "'; use as-it-is, fit, fill or stretch");
}

// The whole text must be one number from 0 to 15. "15" gives 15, while "16" is out of range, "7x"
// stops before the end of the text, and "+3" or an empty text holds no number for from_chars, so
// these throw.
int parse_border(const std::string& text) {
    int value = -1;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > 15) {
        throw error("border expects a colour index 0-15, not '" + text + "'");
    }
    return value;
}

// A missing mode means hires, but an empty value counts as given and is looked up as it stands.
std::string mode_name_of(const request_parameters& parameters) {
    auto mode = parameters.find("mode");
    return mode == parameters.end() ? "hires" : mode->second;
}

}  // namespace

std::vector<std::string> studio_mode_names(bool with_font) {
    std::vector<std::string> list;
    for (const mode_row& row : mode_rows()) {
        // A row without a studio name stays off the page's list.
        if (row.studio_name) {
            list.push_back(row.studio_name);
        }
    }
    if (with_font) {
        list.push_back(petscii_mode_name);
    }
    return list;
}

studio_options parse_studio_options(const request_parameters& parameters, const font_glyphs& font,
                                    font_half half) {
    for (const auto& entry : parameters) {
        if (!known_parameters.contains(entry.first)) {
            throw error("unknown parameter '" + entry.first + "'");
        }
    }
    studio_options options;
    options.mode_name = mode_name_of(parameters);
    if (options.mode_name == petscii_mode_name) {
        if (font.empty()) {
            throw error(
                "the petscii mode needs the machine's character set: start "
                "zarnit-studio with --font FILE");
        }
        options.fit.mode = fit_mode::petscii;
        options.fit.font = font;
        options.fit.half = half;
    } else {
        const mode_row& mode = find_mode(options.mode_name);
        options.fit.mode = mode.kind;
        options.fit.halve_width = mode.halve_width;
    }
    if (auto scale = parameters.find("scale");
        scale != parameters.end() && scale->second != as_it_is) {
        options.fit.scale = find_scale(scale->second);
        options.fit.scale_chosen = true;
    }
    if (auto dither = parameters.find("dither"); dither != parameters.end()) {
        options.fit.dither = parse_dither(dither->second);
    }
    if (auto calm = parameters.find("calm"); calm != parameters.end()) {
        options.fit.calm = parse_calm(calm->second);
    }
    // set_tone takes the command line's spelling, so "gamma" is handed on as "--gamma".
    for (const char* name : tone_parameters) {
        if (auto value = parameters.find(name); value != parameters.end()) {
            set_tone(options.fit.tone, std::string("--") + name, value->second);
        }
    }
    // Needs the final mode and halve_width. It replaces the whole conversion, so a border colour
    // set before this line would be lost.
    options.conversion = fit_conversion_options(options.fit.mode, options.fit.halve_width);
    if (auto border = parameters.find("border"); border != parameters.end()) {
        options.conversion.border_color = parse_border(border->second);
    }
    return options;
}

}  // namespace zarnit
