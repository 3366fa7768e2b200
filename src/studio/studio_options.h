#pragma once

#include <map>
#include <string>
#include <vector>

#include "fit/fit_options.h"

namespace zarnit {

/// The parameters of one request, by name.
using request_parameters = std::map<std::string, std::string>;

/// What the page asks for: zarnit-fit's options and the border colour of the display
/// program, read through the same parsers that the command lines use.
struct studio_options {
    fit_options fit;
    int border_color = 0;
    /// The page's name of the mode (`hires`, `multicolor`, `fli`, `mci`, `asslace`,
    /// `escos-hires`, `escos-multicolor`).
    std::string mode_name = "hires";
};

/// The page's mode names, in the order the page lists them.
const std::vector<std::string>& studio_mode_names();

/// The zarnit-fit arguments (after the program name, before the file names) that a request's
/// parameters stand for: mode, scale, dither, brightness, contrast, saturation, gamma.
/// Unknown parameters and unknown mode or scale names throw.
std::vector<std::string> fit_arguments_for(const request_parameters& parameters);

/// The options of a request: absent parameters keep the command lines' defaults; a bad
/// value throws the command line's message.
studio_options parse_studio_options(const request_parameters& parameters);

/// zarnit's arguments (after the program name) that convert the fitted picture and make its
/// display program: the mode's options and -border.
std::vector<std::string> zarnit_arguments_for(const studio_options& options);

}  // namespace zarnit
