#include "studio/studio_command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error.h"

namespace zarnit {
namespace {

TEST(StudioCommandLine, DoubleDashEndsTheOptionsAndNoNameMayFollow) {
    const char* ended[] = {"zarnit-studio", "--port", "0", "--"};
    EXPECT_EQ(parse_studio_command_line(4, ended).port, 0);
    const char* named[] = {"zarnit-studio", "--", "--port"};
    EXPECT_THAT(
        [&] { parse_studio_command_line(3, named); },
        testing::ThrowsMessage<error>(testing::StrEq("unknown argument '--port'; see --help")));
}

TEST(StudioCommandLine, TakesAFontAndItsHalf) {
    const char* rom[] = {"zarnit-studio", "--font", "chargen.bin", "--font-half", "lower"};
    studio_command_line line = parse_studio_command_line(5, rom);
    EXPECT_EQ(line.font_path, "chargen.bin");
    EXPECT_EQ(line.half, font_half::lower);
    EXPECT_EQ(parse_studio_command_line(3, rom).half, font_half::upper);

    const char* half_alone[] = {"zarnit-studio", "--font-half", "upper"};
    EXPECT_THAT([&] { parse_studio_command_line(3, half_alone); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("option --font-half applies to the font given with --font")));
    const char* bad_half[] = {"zarnit-studio", "--font", "f.bin", "--font-half", "middle"};
    EXPECT_THAT([&] { parse_studio_command_line(5, bad_half); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("option --font-half expects upper or lower, not 'middle'")));
}

}  // namespace
}  // namespace zarnit
