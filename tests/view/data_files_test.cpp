// zarnit-view on data files that are no files of zarnit: refused at once with one line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_exists;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// make creates the unusable file at the path it is given; reason is the error text expected after
// the file's name.
struct bad_file_case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string reason;
};

std::vector<bad_file_case> bad_file_cases() {
    return {
        {"Fifo", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); },
         "not a regular file"},
        {"LinkToDevZero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "not a regular file"},
        {"Folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         "Is a directory"},
        {"FarTooLarge",
         [](const std::string& path) {
             write_bytes(path, {});
             // Grows the empty file to 5,242,880 bytes, above the limit of 4,194,304, without
             // writing them one by one.
             std::filesystem::resize_file(path, 5 * 1024 * 1024);
         },
         "more than 4194304 bytes, too large for a data file of zarnit"},
    };
}

class ViewDataFile : public testing::TestWithParam<bad_file_case> {};

// Opening a FIFO without a writer would block, and /dev/zero has no end. run_program sets no time
// limit, so a viewer that tried to read either would hang the test and not merely fail it.
TEST_P(ViewDataFile, IsRefusedWithoutWaitingOrReadingWithoutEnd) {
    scoped_temp_dir dir;
    // The bitmap is one complete 8 x 8 cell, so the fault lies in the second file, whose name the
    // viewer derives from p.png.
    write_bytes(dir.file("p.png.bin"), std::vector<std::uint8_t>(8, 0x55));
    GetParam().make(dir.file("p.png-v.bin"));
    run_result result =
        run_program(ZARNIT_VIEW_BINARY, {"-width", "8", "p.png", "out.png"}, dir.path().string());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "p.png-v.bin: " + GetParam().reason + "\n");
    EXPECT_FALSE(file_exists(dir.file("out.png")));
}

INSTANTIATE_TEST_SUITE_P(Files, ViewDataFile, testing::ValuesIn(bad_file_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
