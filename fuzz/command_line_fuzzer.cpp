// Feeds argument vectors to the command-line parser and the entry's paths that print instead
// of converting. An input is the argument vector with a NUL byte after each argument (the
// last one may lack it); the first argument is the invocation path.
//
// Besides crashes it checks what must hold for any command line: integer arguments are read
// exactly as a plain reading of their digits gives them, colour options stay in 0-15, every
// file name is one of the arguments, and the tool folder is a prefix of the invocation path.

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/entry.h"
#include "common/error.h"

namespace {

using zarnit::parse_outcome;
using zarnit::parse_result;

std::vector<std::string> split_arguments(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty() || arguments.empty()) {
        arguments.push_back(current);
    }
    return arguments;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "command_line_fuzzer: %s: \"%s\"\n", what, detail.c_str());
    std::abort();
}

// The integer an option argument stands for, read by the standard library: an optional minus
// sign, then decimal digits, or 0x, 0o or 0b and digits of that base.
std::optional<int> reference_integer(const std::string& text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.size() > 1 && digits[0] == '0') {
        switch (digits[1]) {
            case 'x':
                base = 16;
                break;
            case 'o':
                base = 8;
                break;
            case 'b':
                base = 2;
                break;
            default:
                break;
        }
        if (base != 10) {
            digits.remove_prefix(2);
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    auto [end, status] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (status != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    if (magnitude > std::uint64_t{1} << 32) {
        return std::nullopt;
    }
    std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

void check_integer_reading(const std::string& text) {
    if (zarnit::parse_integer(text) != reference_integer(text)) {
        fail("parse_integer disagrees with the reference reading", text);
    }
}

bool is_one_of(const std::string& name, const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == name) {
            return true;
        }
    }
    return false;
}

void check_result(const parse_result& result, const std::vector<std::string>& arguments) {
    const zarnit::settings& run = result.run;
    if (arguments[0].compare(0, run.tool_dir.size(), run.tool_dir) != 0) {
        fail("tool folder is no prefix of the invocation path", run.tool_dir);
    }
    if (run.bg_color != zarnit::no_color && (run.bg_color < 0 || run.bg_color > 15)) {
        fail("background colour out of range", std::to_string(run.bg_color));
    }
    if (run.border_color < 0 || run.border_color > 15) {
        fail("border colour out of range", std::to_string(run.border_color));
    }
    for (const std::string& file : run.files) {
        if (!is_one_of(file, arguments) || (!file.empty() && file[0] == '-')) {
            fail("file name that is no file argument", file);
        }
    }
    bool is_error = result.outcome == parse_outcome::parser_error;
    if (is_error != !result.message.empty() || (is_error && result.message.back() != '\n')) {
        fail("parser error message out of shape", result.message);
    }
}

// The entry on a command line that converts nothing: it prints the option listing or the
// usage text (standard output goes nowhere; see LLVMFuzzerInitialize).
void run_entry_without_files(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (zarnit::run_entry(static_cast<int>(copies.size()), argv.data()) != 0) {
        fail("entry failed on a command line without files", arguments[0]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int null_output = ::open("/dev/null", O_WRONLY);
    if (null_output >= 0) {
        ::dup2(null_output, STDOUT_FILENO);
        ::close(null_output);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments = split_arguments(data, size);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        check_integer_reading(arguments[i]);
    }
    if (zarnit::tool_dir_of(arguments[0]).size() > arguments[0].size()) {
        fail("tool folder longer than the invocation path", arguments[0]);
    }
    parse_result result;
    try {
        result = zarnit::parse_command_line(arguments);
    } catch (const zarnit::error&) {
        // -bg or -border with a value outside 0-15: the run ends with the message.
        return 0;
    }
    check_result(result, arguments);
    if (result.outcome == parse_outcome::print_option_listing ||
        result.outcome == parse_outcome::print_version ||
        (result.outcome == parse_outcome::convert && result.run.files.empty())) {
        run_entry_without_files(arguments);
    }
    return 0;
}
