#include "cli/entry.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/convert_file.h"
#include "common/project_version.h"

namespace zarnit {

namespace {

constexpr int exit_success = 0;
constexpr int exit_failure = 2;

}  // namespace

int run_entry(int argc, char** argv) {
    // argv[0] may be missing when the program is started with an empty argument vector.
    std::vector<std::string> arguments(argv, argv + argc);
    if (arguments.empty()) {
        arguments.emplace_back();
    }
    parse_result parsed = parse_command_line(arguments);
    switch (parsed.outcome) {
        case parse_outcome::print_option_listing:
            std::fputs(option_listing().c_str(), stdout);
            return exit_success;
        case parse_outcome::print_version:
            std::printf("zarnit %s\n", project_version);
            return exit_success;
        case parse_outcome::parser_error:
            std::fflush(stdout);
            std::fputs(parsed.message.c_str(), stderr);
            std::fputs(option_listing().c_str(), stderr);
            return exit_failure;
        case parse_outcome::convert:
            break;
    }
    settings& run = parsed.run;
    if (run.files.empty()) {
        std::fputs(usage_text().c_str(), stdout);
        return exit_success;
    }
    // A copy to walk through: each conversion gets the whole record and stores bg_color in it.
    const std::vector<std::string> files = run.files;
    for (const std::string& file : files) {
        convert_file(run, file);
    }
    return exit_success;
}

}  // namespace zarnit
