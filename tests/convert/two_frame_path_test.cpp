/*
 * Checks convert_two_frames, which splits each cell into two frames, runs the given hub on each
 * frame and merges the colour RAM, and check_two_frame_settings, which rejects options that do not
 * suit this. A recording hub replaces the real conversion, so the split and the order of the calls
 * are seen directly.
 */
#include "convert/two_frame_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

TEST(ConvertTwoFrames, RunsTheHubPerFrameThenMerges) {
    std::vector<charlist> calls;
    // A stand-in hub: one cell per frame cell, screen byte 0x12, colour RAM left free.
    frame_hub hub = [&](const charlist& cells) {
        calls.push_back(cells);
        charlist_result result;
        // The result depends on the call's number, 6 for the first and 7 for the second, so
        // swapped frames would show.
        result.bg_color = static_cast<int>(calls.size()) + 5;
        // Eight bitmap bytes per cell. 0x55 is 01 01 01 01, so each pixel pair takes the screen
        // byte's high half and none needs colour RAM.
        result.chars.bitmap.assign(8 * cells.size(), 0x55);
        result.chars.screen.assign(cells.size(), 0x12);
        result.chars.color_ram.assign(cells.size(), 255);
        return result;
    };
    two_frames frames = convert_two_frames({{1, 2, 3, 4}, {5, 6, 7, 8}}, hub);

    ASSERT_EQ(calls.size(), 2u);
    // The first frame keeps pixels 0 and 2 of each four and doubles them: 1, 2, 3, 4 gives 1, 1,
    // 3, 3. The second does the same with pixels 1 and 3.
    EXPECT_EQ(calls[0], (charlist{{1, 1, 3, 3}, {5, 5, 7, 7}}));
    EXPECT_EQ(calls[1], (charlist{{2, 2, 4, 4}, {6, 6, 8, 8}}));
    EXPECT_EQ(frames.frame1.bg_color, 6);
    EXPECT_EQ(frames.frame2.bg_color, 7);
    // Neither frame claims a colour, so the merged entries stay at 255.
    EXPECT_EQ(frames.color_ram, (std::vector<std::uint8_t>{255, 255}));
}

TEST(CheckTwoFrameSettings, RefusesWhatTheMergeCannotPair) {
    struct refusal_case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer.
        void (*change)(conversion_options&);
        const char* message;
    };
    const refusal_case cases[] = {
        {"Fli", [](conversion_options& s) { s.mode = display_mode::fli; },
         "-mci and -ass cannot be combined with -fli"},
        {"Hires", [](conversion_options& s) { s.mode = display_mode::hires; },
         "-mci and -ass cannot be combined with -h"},
        {"Escos", [](conversion_options& s) { s.escos = true; },
         "-mci and -ass cannot be combined with -e or -e2"},
        {"Unique", [](conversion_options& s) { s.unique_chars = true; },
         "-mci and -ass cannot be combined with -u"},
        {"Height4", [](conversion_options& s) { s.custom_height = 4; },
         "-mci and -ass need the char height 8 (-y)"},
        {"Height16", [](conversion_options& s) { s.custom_height = 16; },
         "-mci and -ass need the char height 8 (-y)"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from settings that pass the check and changes one, so the message can
        // only come from that change.
        conversion_options run;
        run.mode = display_mode::multicolor;
        run.interlace = true;
        c.change(run);
        EXPECT_THAT([&] { check_two_frame_settings(run); },
                    testing::ThrowsMessage<error>(testing::StrEq(c.message)));
    }
    for (display_mode mode : {display_mode::multicolor, display_mode::asslace}) {
        // Height 0 passes just like an explicit 8, in both modes, and a forced background is no
        // obstacle.
        for (int height : {0, 8}) {
            conversion_options run;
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
