// The assembler as a child process: bounded in time, and every failure of it named after the
// user's file.
#include "common/run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::background_run;
using testing_support::file_bytes;
using testing_support::scoped_temp_dir;
using bytes = std::vector<std::uint8_t>;

// One run of a program whose assembler misbehaves in a given way, with the exact error text
// expected from it.
struct assembler_case {
    const char* name;
    std::string script;  ///< the stand-in assembler's body
    const char* program;
    std::vector<std::string> arguments;
    std::string message;  ///< DIR stands for the working folder
};

class BoundedAssembler : public testing::TestWithParam<assembler_case> {};

// Runs the real program against a shell script in place of the assembler, then checks the exit
// code, the error text, the temporary folder, the earlier output and the script's process.
TEST_P(BoundedAssembler, FailsNamingTheUsersFileAndLeavesNothing) {
    const assembler_case& c = GetParam();
    scoped_temp_dir dir;
    std::filesystem::create_directory(dir.file("tmp"));
    // The script first notes its process id beside itself, as tools/acme.pid. A later exec keeps
    // that id, so it also identifies the sleep that has to be ended.
    testing_support::install_stand_in_assembler(dir, "echo $$ > \"$0.pid\"\n" + c.script);
    testing_support::write_palette_png(dir.file("in.png"),
                                       std::vector<std::string>(200, std::string(320, '1')));
    // An earlier output, which must survive the failed run.
    testing_support::write_bytes(dir.file("o.prg"), {1, 2});
    // The limit of 300 ms is what the messages show as 0.3 seconds; without it the hanging cases
    // would wait for the full 60 seconds of sleep. TMPDIR points into the test's folder so that
    // leftovers can be seen.
    background_run run(dir.file(std::string("tools/") + c.program), c.arguments,
                       dir.path().string(),
                       {"TMPDIR=" + dir.file("tmp"), "ZARNIT_TEST_ASSEMBLER_TIME_LIMIT_MS=300"});
    int status = run.wait();
    // The program must end by itself with code 2, even when its assembler was killed by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    std::string message = c.message;
    // The working folder has a new name on each run, so the expected text gets it only here.
    for (std::size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR")) {
        message.replace(at, 3, dir.path().string());
    }
    EXPECT_EQ(run.err(), message);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("tmp")));
    EXPECT_EQ(file_bytes(dir.file("o.prg")), (bytes{1, 2}));
    std::ifstream pid_file(dir.file("tools/acme.pid"));
    int pid = 0;
    pid_file >> pid;
    // A missing or empty pid file leaves 0, which would make the process check below meaningless,
    // so the test stops here.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(testing_support::process_gone(pid));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    // Neither the x.png asked for in one case nor the in.png.a of another may be left behind.
    EXPECT_EQ(names, (std::vector<std::string>{"in.png", "o.prg", "tmp", "tools"}));
}

// The cases cover a hang, a success without a file, an error code and a death by signal, where the
// script kills its own shell. The last one runs zarnit, whose message names the assembler's
// command line and does not begin with the program's name.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, BoundedAssembler,
    testing::Values(
        assembler_case{"FitHangs",
                       "exec sleep 60\n",
                       "zarnit-fit",
                       {"in.png", "o.prg"},
                       "zarnit-fit: o.prg: the assembler did not finish within 0.3 seconds and "
                       "was ended\n"},
        assembler_case{"FitWritesNothing",
                       "exit 0\n",
                       "zarnit-fit",
                       {"in.png", "o.prg"},
                       "zarnit-fit: o.prg: the assembler wrote no program file\n"},
        assembler_case{"FitFails",
                       "exit 3\n",
                       "zarnit-fit",
                       {"in.png", "o.prg"},
                       "zarnit-fit: o.prg: the assembler exited with code 3\n"},
        assembler_case{"FitKilled",
                       "kill -9 $$\n",
                       "zarnit-fit",
                       {"in.png", "x.png", "o.prg"},
                       "zarnit-fit: o.prg: the assembler was killed by signal 9\n"},
        assembler_case{"ZarnitHangs",
                       "exec sleep 60\n",
                       "zarnit",
                       {"-p", "in.png"},
                       "in.png.prg: the assembler (DIR/tools/acme in.png.a) did not finish "
                       "within 0.3 seconds and was ended\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
