#include "studio/studio_options.h"

#include <array>
#include <charconv>
#include <set>
#include <utility>

#include "common/error.h"
#include "fit/fit_conversion.h"

namespace zarnit {
namespace {

// One mode of the page: its name and the options that select it on zarnit-fit's command
// line; zarnit's options follow from the fit's mode. ESCOS is fitted for -e, whose blocks keep
// their height on the screen.
struct mode_entry {
    const char* name;
    std::vector<std::string> fit_options;
};

const std::array<mode_entry, 7> mode_table = {{
    {"hires", {"-h"}},
    {"multicolor", {"-mc"}},
    {"fli", {"-fli"}},
    {"mci", {"-mci"}},
    {"asslace", {"-ass"}},
    {"escos-hires", {"-e"}},
    {"escos-multicolor", {"-e", "-mc"}},
}};

// "as-it-is" gives no option: zarnit-fit then takes a picture of the output's size 1:1 and
// fits any other.
const char* const as_it_is = "as-it-is";
const std::set<std::string> scale_names = {as_it_is, "fit", "fill", "stretch"};

// Parameters passed on to zarnit-fit as "--NAME VALUE".
const std::array<const char*, 5> valued_options = {"dither", "brightness", "contrast", "saturation",
                                                   "gamma"};

const std::set<std::string> known_parameters = {"mode",     "scale",      "dither", "brightness",
                                                "contrast", "saturation", "gamma",  "border"};

const mode_entry& find_mode(const std::string& name) {
    for (const mode_entry& entry : mode_table) {
        if (name == entry.name) {
            return entry;
        }
    }
    throw error("unknown mode '" + name + "'");
}

int parse_border(const std::string& text) {
    int value = -1;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > 15) {
        throw error("border expects a colour index 0-15, not '" + text + "'");
    }
    return value;
}

std::string mode_name_of(const request_parameters& parameters) {
    auto mode = parameters.find("mode");
    return mode == parameters.end() ? "hires" : mode->second;
}

}  // namespace

const std::vector<std::string>& studio_mode_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const mode_entry& entry : mode_table) {
            list.push_back(entry.name);
        }
        return list;
    }();
    return names;
}

std::vector<std::string> fit_arguments_for(const request_parameters& parameters) {
    for (const auto& entry : parameters) {
        if (!known_parameters.contains(entry.first)) {
            throw error("unknown parameter '" + entry.first + "'");
        }
    }
    std::vector<std::string> arguments;
    for (const std::string& option : find_mode(mode_name_of(parameters)).fit_options) {
        arguments.push_back(option);
    }
    if (auto scale = parameters.find("scale"); scale != parameters.end()) {
        if (!scale_names.contains(scale->second)) {
            throw error("unknown scale '" + scale->second +
                        "'; use as-it-is, fit, fill or stretch");
        }
        if (scale->second != as_it_is) {
            arguments.push_back("--" + scale->second);
        }
    }
    for (const char* name : valued_options) {
        if (auto value = parameters.find(name); value != parameters.end()) {
            arguments.push_back(std::string("--") + name);
            arguments.push_back(value->second);
        }
    }
    return arguments;
}

studio_options parse_studio_options(const request_parameters& parameters) {
    std::vector<std::string> arguments = fit_arguments_for(parameters);
    // The file names only satisfy the parser: the studio reads and writes no file by name.
    std::vector<const char*> argv = {"zarnit-fit"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back("upload");
    argv.push_back("fitted.png");
    studio_options options;
    options.fit = parse_fit_options(static_cast<int>(argv.size()), argv.data());
    options.mode_name = mode_name_of(parameters);
    options.conversion = fit_conversion_options(options.fit.mode, options.fit.halve_width);
    if (auto border = parameters.find("border"); border != parameters.end()) {
        options.conversion.border_color = parse_border(border->second);
    }
    return options;
}

}  // namespace zarnit
