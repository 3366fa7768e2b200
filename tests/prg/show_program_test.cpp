// Slideshows: where the crunched pictures and the tune lie, what collides, and the assembled
// show giving every picture back.

#include "prg/show_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

using testing::HasSubstr;

std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

// A full-screen picture; `noise` bytes of the bitmap are random, so that it crunches badly.
c64_picture picture_of(display_mode mode, unsigned seed, bool noise) {
    std::mt19937 random(seed);
    c64_picture picture;
    picture.mode = mode;
    picture.columns = 40;
    picture.rows = 25;
    picture.frames[0].bitmap.resize(8000);
    picture.frames[0].screen.resize(1000);
    for (std::size_t i = 0; i < 8000; ++i) {
        picture.frames[0].bitmap[i] = noise ? random() & 0xff : (i / 320) * 7 & 0xff;
    }
    for (std::size_t i = 0; i < 1000; ++i) {
        picture.frames[0].screen[i] = random() & 0xff;
    }
    if (mode == display_mode::multicolor) {
        picture.color_ram.resize(1000);
        for (std::uint8_t& color : picture.color_ram) {
            color = random() & 0x0f;
        }
        picture.frames[0].background = 6;
    }
    picture.border = 14;
    return picture;
}

show_music music_at(int address, int size) {
    return {address, std::vector<std::uint8_t>(size, 0x60), address, address + 3, 0};
}

TEST(LayOutShow, PlacesPicturesInOrderAroundTheTune) {
    struct layout_case {
        const char* name;
        std::vector<std::size_t> sizes;
        std::optional<show_music> music;
        std::vector<int> addresses;
    };
    const layout_case cases[] = {
        {"no tune", {0x8000, 0x3000, 0x1000}, std::nullopt, {0x1000, 0x9000}},
        {"exactly full", {0x1000, 0xa000}, std::nullopt, {0x1000, 0x2000}},
        {"tune at $1000", {0x4000, 0x4000}, music_at(0x1000, 0x1000), {0x2000, 0x6000}},
        // A picture that does not fit before the tune goes behind it; the next one too.
        {"tune in between",
         {0x6000, 0x2000, 0x100},
         music_at(0x8000, 0x1000),
         {0x1000, 0x9000, 0xb000}},
        {"one too large", {0xb001}, std::nullopt, {}},
        // A tune outside the data memory (refused elsewhere) takes nothing from it.
        {"tune below", {0xb000}, music_at(0x0400, 0x100), {0x1000}},
        {"tune across the start", {0x1000}, music_at(0x0800, 0x1000), {0x1800}},
    };
    for (const layout_case& c : cases) {
        EXPECT_EQ(lay_out_show(c.sizes, c.music), c.addresses) << c.name;
    }
}

TEST(CheckShowMusic, RefusesTunesOutsideTheShowsDataMemoryNamingTheAddresses) {
    EXPECT_NO_THROW(check_show_music(music_at(0x1000, 0x1000), "tune.sid"));
    EXPECT_NO_THROW(check_show_music(music_at(0xb000, 0x1000), "tune.sid"));
    struct collision {
        show_music music;
        const char* message;
    };
    const collision cases[] = {
        {music_at(0x0c00, 0x800),
         "tune.sid: the tune at $0C00-$13FF collides with the show's code at $0C00-$0FFF"},
        {music_at(0xbc00, 0x800),
         "tune.sid: the tune at $BC00-$C3FF collides with the picture on screen at "
         "$C000-$C3FF"},
        {{0x2000, std::vector<std::uint8_t>(16), 0x3000, 0x2003, 0},
         "tune.sid: the tune's init $3000 or play address $2003 lies outside its data at "
         "$2000-$200F"},
    };
    for (const collision& c : cases) {
        try {
            check_show_music(c.music, "tune.sid");
            ADD_FAILURE() << c.message;
        } catch (const error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(MakeShowSlide, RefusesModesThatShowsDoNotHold) {
    c64_picture fli = picture_of(display_mode::fli, 1, false);
    try {
        make_show_slide(fli, "a.png");
        ADD_FAILURE() << "FLI was taken";
    } catch (const error& e) {
        EXPECT_STREQ(e.what(), "a.png: a show holds hires and multicolor pictures only");
    }
    c64_picture interlaced = picture_of(display_mode::multicolor, 1, false);
    interlaced.interlace = true;
    EXPECT_THROW(make_show_slide(interlaced, "a.png"), error);
}

TEST(ShowProgram, HoldsEveryPictureAndTheTuneWhereTheShowFindsThem) {
    std::vector<c64_picture> pictures{picture_of(display_mode::hires, 1, false),
                                      picture_of(display_mode::multicolor, 2, false)};
    std::vector<show_slide> slides;
    for (const c64_picture& picture : pictures) {
        slides.push_back(make_show_slide(picture, "picture.png"));
    }
    show_settings settings;
    settings.music = music_at(0x1000, 0x1000);
    settings.music->bytes[0x123] = 0x42;
    std::vector<std::uint8_t> program = make_show_program(slides, settings, tool_dir(), "s.prg");
    ASSERT_GT(program.size(), 0x2000u);
    // SYS 2061, and the tune at its own address in the file.
    EXPECT_EQ(program[0], 0x01);
    EXPECT_EQ(program[1], 0x08);
    EXPECT_EQ(program[2 + 0x1123 - 0x0801], 0x42);
    std::vector<shown_picture> shown = read_show_program(program, "s.prg");
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const c64_picture& picture = pictures[i];
        bool multicolor = picture.mode == display_mode::multicolor;
        EXPECT_EQ(shown[i].bitmap, picture.frames[0].bitmap) << i;
        EXPECT_EQ(shown[i].screen, picture.frames[0].screen) << i;
        EXPECT_EQ(shown[i].control, multicolor ? 0x18 : 0x08) << i;
        EXPECT_EQ(shown[i].border, 14) << i;
        EXPECT_EQ(shown[i].background, multicolor ? 6 : 14) << i;
        if (multicolor) {
            EXPECT_EQ(shown[i].colors, picture.color_ram);
        }
    }
}

TEST(ShowProgram, RefusesPicturesThatDoNotFitWithTheNumberThatFit) {
    std::vector<show_slide> slides;
    for (unsigned seed = 0; seed < 7; ++seed) {
        slides.push_back(make_show_slide(picture_of(display_mode::hires, seed, true), "p.png"));
    }
    try {
        make_show_program(slides, {}, tool_dir(), "s.prg");
        ADD_FAILURE() << "seven noisy pictures were taken";
    } catch (const error& e) {
        EXPECT_STREQ(e.what(),
                     "s.prg: the pictures do not fit in the show's memory: only the first 4 of 7 "
                     "fit");
    }
}

TEST(ReadShowProgram, RefusesDamagedShows) {
    std::vector<show_slide> slides{
        make_show_slide(picture_of(display_mode::hires, 3, false), "p.png")};
    std::vector<std::uint8_t> program = make_show_program(slides, {}, tool_dir(), "s.prg");
    std::vector<std::uint8_t> foreign = program;
    foreign[2 + 0x10] = 'x';
    EXPECT_THROW(read_show_program(foreign, "s.prg"), error);
    std::vector<std::uint8_t> no_count = program;
    no_count[2 + 0x10 + 3] = 0;
    EXPECT_THROW(read_show_program(no_count, "s.prg"), error);
    std::vector<std::uint8_t> truncated(program.begin(), program.begin() + 0x900);
    EXPECT_THROW(read_show_program(truncated, "s.prg"), error);
}

}  // namespace
}  // namespace zarnit
