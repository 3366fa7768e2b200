// Each program on a standard output that takes nothing: a lost line is a failed run.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::run_program_with_stdout;
using testing_support::run_result;
using testing_support::scoped_temp_dir;

// One command line and the start of its expected error text. The name becomes part of the test's
// name, so it must be unique and alphanumeric.
struct program_case {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    std::string message;  ///< on a full disk, the system's reason follows
};

std::vector<program_case> program_cases() {
    return {
        {"ZarnitConversion", ZARNIT_BINARY, {"-mc", "p.png"}, "standard output: "},
        {"ZarnitUsage", ZARNIT_BINARY, {}, "standard output: "},
        {"ZarnitOptionListing", ZARNIT_BINARY, {"-help"}, "standard output: "},
        {"ViewHelp", ZARNIT_VIEW_BINARY, {"-help"}, "standard output: "},
        {"FitHelp", ZARNIT_FIT_BINARY, {"--help"}, "zarnit-fit: standard output: "},
    };
}

class StandardOutput : public testing::TestWithParam<program_case> {
protected:
    // Puts the sample where the argument "p.png" finds it, with the temporary directory passed
    // along for the run. copy_file throws if the target exists, so a test can call this once; each
    // test has a fresh fixture and directory.
    run_result run(const std::string& out_path) {
        std::filesystem::copy_file(ZARNIT_SAMPLE_PICTURE, dir.file("p.png"));
        return run_program_with_stdout(GetParam().program, GetParam().arguments,
                                       dir.path().string(), out_path);
    }
    scoped_temp_dir dir;
};

TEST_P(StandardOutput, FullDiskIsAFailure) {
    run_result result = run("/dev/full");
    EXPECT_EQ(result.exit_status, 2);
    // The whole error output is compared, so any extra line fails. FitHelp expects "zarnit-fit:
    // standard output: No space left on device" and a newline.
    EXPECT_EQ(result.err, GetParam().message + "No space left on device\n");
}

TEST_P(StandardOutput, ClosedStandardOutputIsAFailure) {
    // The empty path asks for a closed standard output, hence the reason for EBADF below.
    run_result result = run("");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, GetParam().message + "Bad file descriptor\n");
}

// Five cases by two tests make ten runs, named like
// Programs/StandardOutput.FullDiskIsAFailure/ViewHelp.
INSTANTIATE_TEST_SUITE_P(Programs, StandardOutput, testing::ValuesIn(program_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
