#pragma once

#include <string>

#include "formats/font_file.h"

namespace zarnit {

/// The command line of zarnit-studio.
struct studio_command_line {
    std::string host = "127.0.0.1";
    int port = 8064;  ///< 0: any free port
    /// --font FILE [--font-half upper|lower]: the character set of the petscii mode, which
    /// the page offers only when it is given.
    std::string font_path;
    font_half half = font_half::upper;
    bool show_help = false;
    bool show_version = false;
};

/// Reads the arguments after the program name; a bad command line throws its message.
studio_command_line parse_studio_command_line(int argc, const char* const* argv);

/// The usage text printed by --help.
extern const char* const studio_usage_text;

/// The folder part of the invocation path, where the studio looks for the assembler as
/// zarnit does: up to the last '/', or empty.
std::string studio_tool_dir(const std::string& invocation_path);

/// The address to open in a browser: "http://HOST:PORT/", with an IPv6 host in brackets.
std::string studio_address(const std::string& host, int port);

}  // namespace zarnit
