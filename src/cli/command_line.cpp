/*
 * Turns the program's arguments into a parse_result that holds the settings or a reason to stop.
 * parse_command_line walks the arguments once from the left, collecting files and applying options
 * as they come, so a repeated -y or -bg keeps its last value. Help, version and parser errors end
 * the walk at once, with the settings gathered so far still in the result. option_listing is built
 * from the tables that the parser searches, whereas usage_text is fixed text that must be kept in
 * step by hand.
 */
#include "cli/command_line.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "common/error.h"
#include "modes/mode_table.h"

namespace zarnit {

namespace {

enum class option_argument { none, integer };

/// One option as the parser knows it: its exact spelling, what follows it, its line in the
/// option listing and what it does to the settings (`value` is its integer, if it takes one).
struct option_entry {
    const char* name;
    option_argument argument;
    const char* help;
    // Options without an argument are passed 0 and ignore it. Lambdas without captures convert to
    // this plain pointer, which lets the table be constexpr.
    void (*apply)(settings& run, int value);
};

/// The value of -bg or -border, which only name one of the 16 palette colours.
int color_option_value(const char* option, int value) {
    // parse_integer accepts whatever fits an int, so the range is tested here: 16 parses and then
    // fails this check. So does 255, which means that no_color cannot be forced from the command
    // line.
    std::string complaint = std::string("option `") + option +
                            "' takes a colour index from 0 to 15, not " + std::to_string(value);
    check(value >= 0 && value < palette_size, complaint);
    return value;
}

// The options besides the mode options, which come first; the order of this table is the
// order of the option listing after them.
constexpr std::array<option_entry, 7> option_table = {{
    {"-s", option_argument::none, "Use sprite overlays (hires only)",
     [](settings& run, int) { run.sprite_overlays = true; }},
    {"-u", option_argument::none, "Unique chars, generate map file",
     [](settings& run, int) { run.unique_chars = true; }},
    {"-y", option_argument::integer, "Custom char height (ESCOS: sprite height)",
     [](settings& run, int value) { run.custom_height = value; }},
    {"-bg", option_argument::integer, "Force background color",
     [](settings& run, int value) { run.bg_color = color_option_value("-bg", value); }},
    {"-border", option_argument::integer, "Custom border color",
     [](settings& run, int value) { run.border_color = color_option_value("-border", value); }},
    {"-d", option_argument::none, "Debug mode", [](settings& run, int) { run.debug = true; }},
    {"-p", option_argument::none, "Generate .prg file",
     [](settings& run, int) { run.generate_prg = true; }},
}};

// The parser's own options, listed after the table.
constexpr std::array<const char*, 2> help_options = {"-help", "--help"};
// The leading space adds to the one in the listing's format, so two spaces follow these names.
constexpr const char* help_option_text = " Display this list of options";
// Asks for the program's name and version; left out of the option listing.
constexpr const char* version_option = "--version";

// Formats in two passes: the first measures the length without writing, the second fills a string
// of that size. Measuring uses up its argument list, hence the copy. A negative length, which
// reports a formatting failure, gives an empty string.
[[gnu::format(printf, 1, 2)]] std::string string_printf(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measuring;
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra byte is for the terminating zero, which falls on the string's own terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

// Only the full spelling matches, so a value joined to its option, as in -bg6, is not found. The
// pointer leads into the constant table and stays valid for the whole run.
const option_entry* find_option(const std::string& argument) {
    for (const option_entry& option : option_table) {
        if (argument == option.name) {
            return &option;
        }
    }
    return nullptr;
}

bool is_help_option(const std::string& argument) {
    for (const char* help : help_options) {
        if (argument == help) {
            return true;
        }
    }
    return false;
}

// Callers move their result in, which keeps the settings and files read before the error.
parse_result parser_error(parse_result result, std::string message) {
    result.outcome = parse_outcome::parser_error;
    result.message = std::move(message);
    return result;
}

// A character that is no digit yields the greatest int, so the caller's single test against the
// base refuses it as well as digits too large for the base. For example, g is 16 and fails even in
// hexadecimal.
int digit_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    return std::numeric_limits<int>::max();
}

/// The base that the letter after a leading 0 announces; 10 when it announces none.
int prefix_base(char letter) {
    // Only lower-case letters count: 0X1F stays decimal and is then refused at the X.
    switch (letter) {
        case 'x':
            return 16;
        case 'o':
            return 8;
        case 'b':
            return 2;
        default:
            return 10;
    }
}

}  // namespace

// Reads an optional minus, an optional base prefix and at least one digit, up to the end of the
// text. For -0x1F the base is 16, the digits 1 and 15 make 31, and the result is -31. A plus sign
// or a space is refused like any other character that is no digit.
std::optional<int> parse_integer(const std::string& text) {
    std::size_t position = 0;
    bool negative = false;
    if (position < text.size() && text[position] == '-') {
        negative = true;
        ++position;
    }
    int base = 10;
    // A lone 0 has no letter after it and is read as a decimal digit. In 010 the base stays 10 and
    // nothing is skipped, so the value is ten, not eight.
    if (text.compare(position, 1, "0") == 0 && position + 1 < text.size()) {
        base = prefix_base(text[position + 1]);
        position += base == 10 ? 0 : 2;
    }
    // Refuses texts without digits: an empty one, a lone minus or a bare prefix such as 0x.
    if (position == text.size()) {
        return std::nullopt;
    }
    // The magnitude of INT_MIN is one more than INT_MAX, so -0x80000000 still fits.
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    long long magnitude = 0;
    for (; position < text.size(); ++position) {
        int digit = digit_value(text[position]);
        if (digit >= base) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        // Testing after each digit keeps the magnitude at 2^31 or less before the next
        // multiplication, so the long long cannot overflow however long the text is.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

parse_result parse_command_line(const std::vector<std::string>& arguments) {
    parse_result result;
    // Points into `arguments`, so that vector must not change while messages are still to be
    // built.
    const char* program = arguments.empty() ? "" : arguments[0].c_str();
    result.run.tool_dir = tool_dir_of(program);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty() || argument[0] != '-') {
            result.run.files.push_back(argument);
            continue;
        }
        if (is_help_option(argument)) {
            result.outcome = parse_outcome::print_option_listing;
            return result;
        }
        if (argument == version_option) {
            result.outcome = parse_outcome::print_version;
            return result;
        }
        // Mode options are tried before the table, so a spelling found in both would act as a
        // mode.
        if (const mode_option* mode = find_mode_option(argument)) {
            apply_mode_option(*mode, result.run);
            continue;
        }
        const option_entry* option = find_option(argument);
        if (!option) {
            return parser_error(std::move(result), string_printf("%s: unknown option `%s'.\n",
                                                                 program, argument.c_str()));
        }
        int value = 0;
        if (option->argument == option_argument::integer) {
            if (i + 1 == arguments.size()) {
                return parser_error(
                    std::move(result),
                    string_printf("%s: option `%s' needs an argument.\n", program, option->name));
            }
            // The next argument is taken as the value even when it starts with a minus: -y -8 sets
            // -8, while -bg -s fails because -s is no integer. The increment keeps the loop from
            // reading the value again as a file or option.
            const std::string& text = arguments[++i];
            std::optional<int> parsed = parse_integer(text);
            if (!parsed) {
                return parser_error(
                    std::move(result),
                    string_printf("%s: wrong argument `%s'; option `%s' expects %s.\n", program,
                                  text.c_str(), option->name, "an integer"));
            }
            value = *parsed;
        }
        option->apply(result.run, value);
    }
    return result;
}

std::string option_listing() {
    std::string listing = "Input images\n";
    for (const mode_option& option : mode_options()) {
        listing += string_printf("  %s %s\n", option.flag, option.help);
    }
    for (const option_entry& option : option_table) {
        listing += string_printf("  %s %s\n", option.name, option.help);
    }
    for (const char* help : help_options) {
        listing += string_printf("  %s %s\n", help, help_option_text);
    }
    return listing;
}

std::string usage_text() {
    return "zarnit v0.08. Converts pictures to Commodore 64 graphics data.\n"
           "\n"
           "usage: zarnit [-options] files\n"
           "\n"
           "-h: hires (default)\n"
           "-mc: multicolor\n"
           "-fli: FLI\n"
           "-mci: MCI\n"
           "-e: ESCOS - convert to sprites (no vertical stretch)\n"
           "-e2: ESCOS - convert to sprites (2x vertical stretch)\n"
           "-bg n: force background color n (for use with multicolor)\n"
           "-border n: custom border color n\n"
           "-s: use sprite overlays (hires only)\n"
           "-u: unique chars, generate map file\n"
           "-y n: custom char/sprite height\n"
           "-d: debug mode\n"
           "-p: generate .prg file (requires acme)\n"
           "\n"
           "For best results, prepare your pictures with a reference C64 palette.\n";
}

}  // namespace zarnit
