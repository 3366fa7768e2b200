#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace zarnit {
namespace {

using namespace testing_support;

// Files that once made the picture intake crash, hang or allocate without bound, found by
// the fuzzers (tools/fuzz.sh), and what the program says about each of them now.
struct regression_case {
    const char* name;
    const char* file;    ///< in tests/data/fuzz-regressions/
    const char* reason;  ///< the message after "file: "
};

void PrintTo(const regression_case& input, std::ostream* out) {
    *out << input.name;
}

class FuzzRegression : public testing::TestWithParam<regression_case> {};

TEST_P(FuzzRegression, EndsTheRunWithOneLineNamingTheFile) {
    scoped_temp_dir dir;
    std::filesystem::copy_file(
        std::filesystem::path(ZARNIT_TEST_DATA) / "fuzz-regressions" / GetParam().file,
        dir.path() / GetParam().file);
    run_result run = run_zarnit({GetParam().file}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, std::string(GetParam().file) + ": " + GetParam().reason + "\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Intake, FuzzRegression,
                         testing::Values(
                             // A 2 x 2 palette PNG, then a zTXt chunk whose header claims
                             // 0x7C000000 bytes: libpng allocated the whole chunk (2 GB) before
                             // finding the file at its end, which took half a minute.
                             regression_case{"PngTextChunkOf2Gb", "png-text-chunk-of-2-gb.png",
                                             "cannot read PNG picture: unexpected end of file"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
