#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/conversion_options.h"
#include "fit/fit_options.h"

namespace zarnit {

/// The parameters of one request, by name.
using request_parameters = std::map<std::string, std::string>;

/// What the page asks for: zarnit-fit's options, with their values read as zarnit-fit reads
/// them, and the
/// options that zarnit's command line gives for the same mode, with the border colour of the
/// display program.
struct studio_options {
    fit_options fit;
    conversion_options conversion;
    /// The page's name of the mode (`hires`, `multicolor`, ..., `ecm`, and `petscii` where
    /// the server was given a font).
    std::string mode_name = "hires";
};

/// The page's name of the PETSCII mode, offered only when the server has a font.
inline constexpr const char* petscii_mode_name = "petscii";

/// The page's mode names, in the order the page lists them; `petscii` last where
/// `with_font`.
std::vector<std::string> studio_mode_names(bool with_font);

/// The options of a request: absent parameters keep the command lines' defaults; a bad
/// value throws the command line's message. `font` is the server's character set, which the
/// petscii mode shows (empty: no such mode), read from the ROM image's `half`.
studio_options parse_studio_options(const request_parameters& parameters,
                                    const font_glyphs& font = {},
                                    font_half half = font_half::upper);

}  // namespace zarnit
