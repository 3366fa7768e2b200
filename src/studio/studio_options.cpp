#include "studio/studio_options.h"

#include <array>
#include <set>
#include <utility>

#include "cli/command_line.h"
#include "common/error.h"

namespace zarnit {
namespace {

// The page's mode names and the zarnit-fit options that select each mode. ESCOS is fitted
// for -e, whose blocks keep their height on the screen.
const std::array<std::pair<const char*, std::vector<std::string>>, 7> mode_table = {{
    {"hires", {"-h"}},
    {"multicolor", {"-mc"}},
    {"fli", {"-fli"}},
    {"mci", {"-mci"}},
    {"asslace", {"-ass"}},
    {"escos-hires", {"-e"}},
    {"escos-multicolor", {"-e", "-mc"}},
}};

const std::set<std::string> scale_names = {"fit", "fill", "stretch"};

// Parameters passed on to zarnit-fit as "--NAME VALUE".
const std::array<const char*, 5> valued_options = {"dither", "brightness", "contrast", "saturation",
                                                   "gamma"};

const std::set<std::string> known_parameters = {"mode",     "scale",      "dither", "brightness",
                                                "contrast", "saturation", "gamma",  "border"};

const std::vector<std::string>& mode_options(const std::string& name) {
    for (const auto& [mode, options] : mode_table) {
        if (name == mode) {
            return options;
        }
    }
    throw error("unknown mode '" + name + "'");
}

int parse_border(const std::string& text) {
    std::optional<int> value = parse_integer(text);
    if (!value || *value < 0 || *value > 15) {
        throw error("border expects a colour index 0-15, not '" + text + "'");
    }
    return *value;
}

}  // namespace

const std::vector<std::string>& studio_mode_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& entry : mode_table) {
            list.push_back(entry.first);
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
    auto mode = parameters.find("mode");
    for (const std::string& option :
         mode_options(mode == parameters.end() ? "hires" : mode->second)) {
        arguments.push_back(option);
    }
    if (auto scale = parameters.find("scale"); scale != parameters.end()) {
        if (!scale_names.contains(scale->second)) {
            throw error("unknown scale '" + scale->second + "'; use fit, fill or stretch");
        }
        arguments.push_back("--" + scale->second);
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
    if (auto mode = parameters.find("mode"); mode != parameters.end()) {
        options.mode_name = mode->second;
    }
    if (auto border = parameters.find("border"); border != parameters.end()) {
        options.border_color = parse_border(border->second);
    }
    return options;
}

std::vector<std::string> zarnit_arguments_for(const studio_options& options) {
    std::vector<std::string> arguments;
    std::string text = zarnit_mode_options(options.fit.mode, options.fit.halve_width);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t space = text.find(' ', start);
        if (space == std::string::npos) {
            space = text.size();
        }
        arguments.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    arguments.push_back("-border");
    arguments.push_back(std::to_string(options.border_color));
    return arguments;
}

}  // namespace zarnit
