/*
 * Turns the program's arguments into a studio_command_line, and derives the tool folder and the
 * page's address from plain strings. Parsing goes from left to right and throws at the first
 * argument it cannot take; a repeated option keeps its last value.
 */
#include "studio/studio_command_line.h"

#include <charconv>

#include "common/error.h"

namespace zarnit {

const char* const studio_usage_text =
    "usage: zarnit-studio [--port N] [--host ADDR] [--font FILE [--font-half upper|lower]]\n"
    "\n"
    "Serves a page that fits, converts and previews a picture for the C64 as its options\n"
    "change, and offers the files for download. Open the address it prints in a browser.\n"
    "\n"
    "  --port N     port to listen on (default 8064; 0 picks a free one)\n"
    "  --host ADDR  address to listen on (default 127.0.0.1, this machine only)\n"
    "  --font FILE  the machine's character set, for the petscii mode (offered only with\n"
    "               it): a 4096-byte character ROM image or 2048 bytes of 256 glyphs\n"
    "  --font-half upper|lower\n"
    "               the half of a ROM image --font reads (default upper)\n"
    "  --version    print the version and end\n"
    "  --           ends the options (zarnit-studio takes no names)\n";

studio_command_line parse_studio_command_line(int argc, const char* const* argv) {
    studio_command_line line;
    bool half_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again. It is taken whatever it looks like: in "--host --port" the host is
        // "--port".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw error("option " + arg + " needs an argument");
            }
            return argv[++i];
        };
        if (arg == "--") {
            // Ends the options; the studio takes no other arguments.
            if (i + 1 < argc) {
                throw error("unknown argument '" + std::string(argv[i + 1]) + "'; see --help");
            }
        } else if (arg == "--port") {
            std::string text = value();
            int port = -1;
            // from_chars takes no leading space or plus sign and reports a number too large for
            // int. The check of end refuses 80x, where reading stops after 80, and the range check
            // refuses -1.
            auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
            if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
                port < 0 || port > 65535) {
                throw error("option --port expects a port number 0-65535, not '" + text + "'");
            }
            line.port = port;
        } else if (arg == "--host") {
            line.host = value();
            if (line.host.empty()) {
                throw error("option --host expects an address");
            }
        } else if (arg == "--font") {
            line.font_path = value();
            if (line.font_path.empty()) {
                throw error("option --font expects a file name");
            }
        } else if (arg == "--font-half") {
            std::string half = value();
            if (half != "upper" && half != "lower") {
                throw error("option --font-half expects upper or lower, not '" + half + "'");
            }
            line.half = half == "upper" ? font_half::upper : font_half::lower;
            half_given = true;
        } else if (arg == "--help" || arg == "-help") {
            // Returns at once: later arguments are not looked at, nor is the --font-half check
            // below made.
            line.show_help = true;
            return line;
        } else if (arg == "--version") {
            line.show_version = true;
            return line;
        } else {
            throw error("unknown argument '" + arg + "'; see --help");
        }
    }
    // Checked after the loop, so that --font-half may come before --font.
    if (half_given && line.font_path.empty()) {
        throw error("option --font-half applies to the font given with --font");
    }
    return line;
}

// Keeps the slash, so that a program's name can be appended directly: /usr/bin/zarnit-studio gives
// /usr/bin/, and a bare zarnit-studio gives an empty string.
std::string studio_tool_dir(const std::string& invocation_path) {
    std::size_t slash = invocation_path.find_last_of('/');
    return slash == std::string::npos ? "" : invocation_path.substr(0, slash + 1);
}

// An IPv6 address is told by its colons and needs brackets to part them from the port's: ::1
// becomes [::1] before :8064.
std::string studio_address(const std::string& host, int port) {
    bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

}  // namespace zarnit
