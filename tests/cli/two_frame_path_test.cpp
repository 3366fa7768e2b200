#include "cli/two_frame_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

TEST(ConvertTwoFrames, RunsTheHubPerFrameThenMerges) {
    scoped_temp_dir dir;
    const std::string base = dir.file("pic");
    struct hub_call {
        charlist cells;
        std::string base_name;
    };
    // Filled by the hub through its reference capture, in call order, so index 0 must be frame 1.
    std::vector<hub_call> calls;
    // A stand-in hub: one cell per frame cell, screen byte 0x12, colour RAM left free.
    frame_hub hub = [&](const charlist& cells, const std::string& base_name) {
        calls.push_back({cells, base_name});
        write_bytes(base_name + ".bin", std::vector<std::uint8_t>(8 * cells.size(), 0x55));
        write_bytes(base_name + "-v.bin", std::vector<std::uint8_t>(cells.size(), 0x12));
        write_bytes(base_name + "-c.bin", std::vector<std::uint8_t>(cells.size(), 255));
        // The call is already recorded here, so the results are 6 and then 7. Different values
        // show that each background lands in its own frame's field.
        return static_cast<int>(calls.size()) + 5;
    };
    // Two cells of four pixels. Frame 1 keeps pixels 0 and 2 of each cell and frame 2 pixels 1 and
    // 3, each doubled to fill the width: 1 2 3 4 becomes 1 1 3 3 and 2 2 4 4.
    frame_backgrounds backgrounds = convert_two_frames({{1, 2, 3, 4}, {5, 6, 7, 8}}, base, hub);

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].base_name, base + "1");
    EXPECT_EQ(calls[0].cells, (charlist{{1, 1, 3, 3}, {5, 5, 7, 7}}));
    EXPECT_EQ(calls[1].base_name, base + "2");
    EXPECT_EQ(calls[1].cells, (charlist{{2, 2, 4, 4}, {6, 6, 8, 8}}));
    EXPECT_EQ(backgrounds.frame1, 6);
    EXPECT_EQ(backgrounds.frame2, 7);
    // Both frames left the colour RAM free with 255, so the merged cells stay 255, and the
    // per-frame colour RAM files are gone afterwards.
    EXPECT_EQ(file_bytes(base + "-c.bin"), (std::vector<std::uint8_t>{255, 255}));
    EXPECT_FALSE(file_exists(base + "1-c.bin"));
    EXPECT_FALSE(file_exists(base + "2-c.bin"));
}

TEST(CheckTwoFrameSettings, RefusesWhatTheMergeCannotPair) {
    struct refusal_case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*change)(settings&);
        const char* message;
    };
    const refusal_case cases[] = {
        {"Fli", [](settings& s) { s.mode = display_mode::fli; },
         "-mci and -ass cannot be combined with -fli"},
        {"Hires", [](settings& s) { s.mode = display_mode::hires; },
         "-mci and -ass cannot be combined with -h"},
        {"Escos", [](settings& s) { s.escos = true; },
         "-mci and -ass cannot be combined with -e or -e2"},
        {"Unique", [](settings& s) { s.unique_chars = true; },
         "-mci and -ass cannot be combined with -u"},
        {"Height4", [](settings& s) { s.custom_height = 4; },
         "-mci and -ass need the char height 8 (-y)"},
        {"Height16", [](settings& s) { s.custom_height = 16; },
         "-mci and -ass need the char height 8 (-y)"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        settings run;
        run.mode = display_mode::multicolor;
        run.interlace = true;
        // Applied last, so a case can also overwrite the mode set above.
        c.change(run);
        // The message has no file name here; the binary's error line puts it in front.
        EXPECT_THAT([&] { check_two_frame_settings(run); },
                    testing::ThrowsMessage<error>(testing::StrEq(c.message)));
    }
    // Both modes must pass with height 0 as well as 8, and a forced background is no obstacle.
    for (display_mode mode : {display_mode::multicolor, display_mode::asslace}) {
        for (int height : {0, 8}) {
            settings run;
            run.mode = mode;
            run.interlace = true;
            run.custom_height = height;
            run.bg_color = 3;
            EXPECT_NO_THROW(check_two_frame_settings(run));
        }
    }
}

}  // namespace
}  // namespace zarnit
