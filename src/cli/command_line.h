#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/settings.h"
#include "common/tool_dir.h"

namespace zarnit {

/// What the command line asks for once it has been read.
enum class parse_outcome {
    convert,               ///< convert `files` (or print the usage text when there are none)
    print_option_listing,  ///< -help or --help came before any parser error
    print_version,         ///< --version came before any parser error or help option
    parser_error,          ///< `message` says what was wrong; the option listing follows it
};

/// The command line, read left to right up to its end, a help option or the first error.
struct parse_result {
    parse_outcome outcome = parse_outcome::convert;
    settings run;
    std::string message;  ///< the parser error line, newline included; empty otherwise
};

/// Reads the whole argument vector; `arguments[0]` is the invocation path, the rest are
/// options and file names in any order. A -bg or -border value outside 0-15 throws.
parse_result parse_command_line(const std::vector<std::string>& arguments);

/// The value of an integer option's argument: an optional minus sign, then decimal digits or
/// digits after the prefix 0x, 0o or 0b; nothing when it is no such number or does not fit.
std::optional<int> parse_integer(const std::string& text);

/// The header line and one line per option, as -help prints it.
std::string option_listing();

/// What a run without input files prints.
std::string usage_text();

}  // namespace zarnit
