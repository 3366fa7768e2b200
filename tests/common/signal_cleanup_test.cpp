// The programs stopped by a signal at several points of a real run: the temporary files and
// the assembler's folder go, the assembler is ended, every output holds its earlier or its
// new content, and the program ends by the signal itself.
#include "common/signal_cleanup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "picture/png_writer.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::background_run;
using testing_support::file_bytes;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;
using bytes = std::vector<std::uint8_t>;
using folder = std::map<std::string, bytes>;

folder contents_of(const std::string& path) {
    folder contents;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        std::string name = entry.path().filename().string();
        if (name != "tools" && name != "tmp" && name != "marks") {
            contents[name] = entry.is_regular_file() ? file_bytes(entry.path().string()) : bytes{};
        }
    }
    return contents;
}

bool is_empty_folder(const std::string& path) {
    return std::filesystem::is_empty(path);
}

/// A working folder with the programs and a stand-in assembler that notes its process id in
/// marks/acme.pid and then sleeps; temporary files of the programs go to tmp/.
class StoppedRun : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.file("tmp"));
        std::filesystem::create_directory(dir.file("marks"));
        testing_support::install_stand_in_assembler(
            dir, "echo $$ > '" + dir.file("marks/acme.pid") + "'\nexec sleep 60\n");
        testing_support::write_palette_png(dir.file("in.png"),
                                           std::vector<std::string>(200, std::string(320, '1')));
    }

    /// The stand-in assembler's process id, once it has written the whole line (the file
    /// appears before the number is in it); 0 after a minute without it.
    int acme_pid() {
        for (int waited = 0; waited < 60'000; waited += 5) {
            std::ifstream in(dir.file("marks/acme.pid"));
            std::string line;
            if (std::getline(in, line) && !in.eof() && !line.empty()) {
                return std::stoi(line);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }

    std::vector<std::string> environment() { return {"TMPDIR=" + dir.file("tmp")}; }

    scoped_temp_dir dir;
};

struct assembler_case {
    const char* name;
    const char* program;  ///< in tools/
    std::vector<std::string> arguments;
    std::vector<std::string> earlier;  ///< outputs that hold something before the run
};

class StoppedWhileAssembling : public StoppedRun,
                               public testing::WithParamInterface<std::tuple<assembler_case, int>> {
};

TEST_P(StoppedWhileAssembling, EndsTheAssemblerAndPutsEverythingBack) {
    const auto& [c, signal_number] = GetParam();
    for (const std::string& name : c.earlier) {
        write_bytes(dir.file(name), bytes(name.begin(), name.end()));
    }
    folder before = contents_of(dir.path().string());
    background_run run(dir.file(std::string("tools/") + c.program), c.arguments,
                       dir.path().string(), environment());
    int acme = acme_pid();
    ASSERT_GT(acme, 0);
    run.send(signal_number);
    int status = run.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << run.err();
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(contents_of(dir.path().string()), before);
    EXPECT_TRUE(is_empty_folder(dir.file("tmp")));
    for (int waited = 0; waited < 2000 && !testing_support::process_gone(acme); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(testing_support::process_gone(acme));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StoppedWhileAssembling,
    testing::Combine(
        testing::Values(
            assembler_case{"Fit",
                           "zarnit-fit",
                           {"-mc", "in.png", "o.png", "o.prg", "o.d64", "--report", "o.json"},
                           {"o.png", "o.prg"}},
            assembler_case{"Zarnit", "zarnit", {"-p", "in.png"}, {"in.png.bin", "in.png.a"}}),
        testing::Values(SIGINT, SIGTERM, SIGHUP)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "Signal" +
               std::to_string(std::get<1>(info.param));
    });

/// Runs `program` undisturbed, then again and again, stopped after a growing share of that
/// run's time: each output holds its earlier or its new content and nothing else is left;
/// after SIGKILL only hidden temporary names (matching `hidden`) may be left beside them.
void stop_anywhere(const scoped_temp_dir& work, const std::string& program,
                   const std::vector<std::string>& arguments,
                   const std::vector<std::string>& outputs, const std::regex& hidden) {
    std::filesystem::create_directory(work.file("tmp"));
    const std::vector<std::string> environment = {"TMPDIR=" + work.file("tmp")};
    auto started = std::chrono::steady_clock::now();
    {
        background_run whole(program, arguments, work.path().string(), environment);
        ASSERT_EQ(whole.wait(), 0) << whole.err();
    }
    auto duration = std::chrono::steady_clock::now() - started;
    folder finished = contents_of(work.path().string());
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL};
    constexpr int tries = 16;
    for (int k = 0; k < tries; ++k) {
        int signal_number = signals[k % 4];
        SCOPED_TRACE("try " + std::to_string(k) + ", signal " + std::to_string(signal_number));
        for (const std::string& name : outputs) {
            write_bytes(work.file(name), bytes(name.begin(), name.end()));
        }
        folder before = contents_of(work.path().string());
        background_run run(program, arguments, work.path().string(), environment);
        std::this_thread::sleep_for(duration * k / tries);
        run.send(signal_number);
        int status = run.wait();
        bool whole_run = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(whole_run || (WIFSIGNALED(status) && WTERMSIG(status) == signal_number))
            << status << run.err();
        for (const auto& [name, content] : contents_of(work.path().string())) {
            if (before.count(name)) {
                EXPECT_TRUE(content == before[name] || content == finished[name]) << name;
            } else {
                EXPECT_TRUE(signal_number == SIGKILL && std::regex_match(name, hidden)) << name;
                std::filesystem::remove(work.file(name));
            }
        }
        if (signal_number != SIGKILL) {
            EXPECT_TRUE(is_empty_folder(work.file("tmp")));
        }
        std::filesystem::remove_all(work.file("tmp"));
        std::filesystem::create_directory(work.file("tmp"));
    }
}

TEST(StoppedAnywhere, FitLeavesWholeFilesAndOnlyHiddenTemporaryNames) {
    scoped_temp_dir work;
    write_png(work.file("in.png"), testing_support::photo_like_picture(320, 200, 5));
    stop_anywhere(work, ZARNIT_FIT_BINARY,
                  {"-mci", "in.png", "o.png", "o.mci", "o.prg", "o.d64", "--report", "o.json"},
                  {"o.png", "o.mci", "o.prg", "o.d64", "o.json"},
                  std::regex(R"(\.o\.(png|mci|prg|d64|json)\.[A-Za-z0-9]{6})"));
}

TEST(StoppedAnywhere, ViewLeavesTheWholePictureAndOnlyHiddenTemporaryNames) {
    scoped_temp_dir work;
    write_png(work.file("in.png"), testing_support::photo_like_picture(320, 200, 5));
    ASSERT_EQ(testing_support::run_program(ZARNIT_FIT_BINARY, {"in.png", "p.png"},
                                           work.path().string())
                  .exit_status,
              0);
    ASSERT_EQ(testing_support::run_zarnit({"p.png"}, work.path().string()).exit_status, 0);
    // Large enough that the writing takes a while.
    stop_anywhere(work, ZARNIT_VIEW_BINARY, {"-scale", "12", "p.png", "view.png"}, {"view.png"},
                  std::regex(R"(\.view\.png\.[A-Za-z0-9]{6})"));
}

}  // namespace
}  // namespace zarnit
