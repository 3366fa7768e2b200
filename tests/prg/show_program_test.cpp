// Slideshows: where the crunched pictures and the tune lie, what collides, and the assembled
// show giving every picture back.

#include "prg/show_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/error.h"
#include "prg/show_asm.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing::HasSubstr;
using testing_support::file_bytes;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;

// Gives the directory of the built zarnit binary, with a trailing slash; the tests pass it to
// make_show_program.
std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

// A full-screen picture; `noise` bytes of the bitmap are random, so that it crunches badly.
c64_picture picture_of(display_mode mode, unsigned seed, bool noise) {
    // A fixed seed makes every run build the same picture, so the expected layouts and counts
    // below hold from run to run.
    std::mt19937 random(seed);
    c64_picture picture;
    picture.mode = mode;
    picture.columns = 40;
    picture.rows = 25;
    picture.frames[0].bitmap.resize(8000);
    picture.frames[0].screen.resize(1000);
    for (std::size_t i = 0; i < 8000; ++i) {
        // Without noise, each run of 320 bytes, one row of 40 cells at 8 bytes, holds a single
        // value: bytes 640 to 959 are all 14. The largest value is 24 * 7 = 168, so the mask
        // changes nothing. The generator is not advanced in that case, so one seed gives different
        // screen RAM with and without noise.
        picture.frames[0].bitmap[i] = noise ? random() & 0xff : (i / 320) * 7 & 0xff;
    }
    for (std::size_t i = 0; i < 1000; ++i) {
        // Screen RAM is random whatever `noise` says, so even a quiet picture keeps 1000 bytes
        // that hardly crunch.
        picture.frames[0].screen[i] = random() & 0xff;
    }
    // Only multicolor gets color RAM, with values of four bits as the C64's color RAM holds. A
    // hires picture leaves color_ram empty and its background unset.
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

// A full-screen FLI, MCI or Asslace picture: runs of bytes with a random one now and then,
// different in every block, so that it crunches well.
c64_picture picture_of(show_kind kind, unsigned seed) {
    std::mt19937 random(seed);
    // Captures the generator by reference, so each call carries on the random sequence and returns
    // other data. Apart from every 61st byte, a byte is its index divided by 40 plus 0 or 1: bytes
    // 80 to 119 are 2 or 3, except for the random one at 61 * 2 - 61 * 0 = 122, which already lies
    // in the next run.
    auto bytes = [&](std::size_t size) {
        std::vector<std::uint8_t> data(size);
        for (std::size_t i = 0; i < size; ++i) {
            data[i] = i % 61 == 0 ? random() & 0xff : (i / 40 + random() % 2) & 0xff;
        }
        return data;
    };
    // Starts from a quiet multicolor picture of the same seed, which supplies the first bitmap,
    // color RAM, border and size. The branches below replace only what sets each kind apart.
    c64_picture picture = picture_of(display_mode::multicolor, seed, false);
    picture.frames[0].background = 3;
    if (kind == show_kind::fli) {
        picture.mode = display_mode::fli;
        // FLI needs eight screen RAMs of 1024 bytes, hence 8192 bytes in place of 1000.
        picture.frames[0].screen = bytes(8192);
    } else {
        // MCI has no display mode of its own here: it is multicolor with interlace set, so code
        // that tells the kinds apart must look at both.
        picture.mode = kind == show_kind::mci ? display_mode::multicolor : display_mode::asslace;
        picture.interlace = true;
        // The second frame has background 9 against 3 in the first, so a mix-up of the two frames
        // shows up in the comparison of backgrounds.
        picture.frames[1] = {bytes(8000), bytes(1000), 9};
    }
    return picture;
}

show_music music_at(int address, int size) {
    // The tune is filled with $60, the 6502's RTS, so a call to any address in it returns at once.
    // Init is the first byte and play the fourth, so both lie inside the data only if size is at
    // least 4.
    return {address, std::vector<std::uint8_t>(size, 0x60), address, address + 3, 0};
}

TEST(LayOutShow, PlacesPicturesInOrderAroundTheTune) {
    struct layout_case {
        const char* name;
        std::vector<std::size_t> sizes;
        std::optional<show_music> music;
        std::vector<int> addresses;
    };
    // Pictures go into $1000-$BFFF, which is $B000 bytes. The result ends at the first picture
    // that finds no room, so it can be shorter than the list of sizes: in the first case $8000 and
    // $3000 bytes fill the memory to $C000 and the third picture gets no address. The search does
    // not go back either: in the case with the tune in between, the last $100 bytes land at $B000
    // although $7000-$7FFF is still free.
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

// Ranges are half open, so {0x8000, 0x8440} covers $8000-$843F. In the layout below, the tune
// pushes the first picture to $2000-$7FFF and the second goes to $8440-$943F. The third needs
// $1000 bytes, but only $BC0 are left before $A000 and none after $BFFF, so two addresses come
// back for four sizes.
TEST(LayOutShow, KeepsTheSecondFrameOfTwoFramePicturesFree) {
    EXPECT_TRUE(show_reserved({show_kind::plain, show_kind::fli}).empty());
    std::vector<memory_range> second_frame{{0x8000, 0x8440}, {0xa000, 0xc000}};
    EXPECT_EQ(show_reserved({show_kind::plain, show_kind::mci}), second_frame);
    EXPECT_EQ(show_reserved({show_kind::asslace}), second_frame);
    // Data goes below the second frame's screen RAM, between it and its bitmap, or nowhere.
    EXPECT_EQ(
        lay_out_show({0x6000, 0x1000, 0x1000, 0x1000}, music_at(0x1000, 0x1000), second_frame),
        (std::vector<int>{0x2000, 0x8440}));
    try {
        // The message gives the whole tune but only the overlapping part of the reserved range:
        // $200 bytes from $9F00 end at $A0FF, so the collision is $A000-$A0FF.
        check_music_beside(music_at(0x9f00, 0x200), second_frame, "tune.sid");
        ADD_FAILURE() << "a tune over the second bitmap was taken";
    } catch (const error& e) {
        EXPECT_STREQ(e.what(),
                     "tune.sid: the tune at $9F00-$A0FF collides with the second frame of the "
                     "show's two-frame pictures at $A000-$A0FF");
    }
    EXPECT_NO_THROW(check_music_beside(music_at(0x1000, 0x1000), second_frame, "tune.sid"));
}

TEST(CheckShowMusic, RefusesTunesOutsideTheShowsDataMemoryNamingTheAddresses) {
    EXPECT_NO_THROW(check_show_music(music_at(0x1000, 0x1000), "tune.sid"));
    // The upper limit is exact: $1000 bytes from $B000 end at $BFFF, the last byte that a tune may
    // use.
    EXPECT_NO_THROW(check_show_music(music_at(0xb000, 0x1000), "tune.sid"));
    struct collision {
        show_music music;
        const char* message;
    };
    // The first two tunes cross the lower and the upper end of the data memory, and each message
    // names just the part outside it. In the third, the play address $2003 lies inside $2000-$200F
    // and only init is wrong, so one bad address is enough for a refusal.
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

TEST(MakeShowSlide, RefusesPicturesThatShowsDoNotHold) {
    c64_picture escos = picture_of(display_mode::hires, 1, false);
    escos.escos = true;
    try {
        make_show_slide(escos, "a.png");
        ADD_FAILURE() << "ESCOS was taken";
    } catch (const error& e) {
        EXPECT_STREQ(e.what(),
                     "a.png: a show holds hires, multicolor, FLI, MCI and Asslace pictures of "
                     "320 x 200 pixels only");
    }
    // A multicolor picture like this is accepted in the tests below; the filled char_map alone
    // gets it refused.
    c64_picture unique = picture_of(display_mode::multicolor, 1, false);
    unique.char_map.assign(1000, 0);
    EXPECT_THROW(make_show_slide(unique, "a.png"), error);
    // FLI from a paint program that changes the background down the screen.
    c64_picture lines = picture_of(show_kind::fli, 1);
    lines.line_backgrounds.assign(200, 0);
    EXPECT_THROW(make_show_slide(lines, "a.png"), error);
    // The picture still says that it is interlaced, but its second frame has lost its bitmap.
    c64_picture one_frame = picture_of(show_kind::mci, 1);
    one_frame.frames[1].bitmap.clear();
    EXPECT_THROW(make_show_slide(one_frame, "a.png"), error);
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
    // Marks one byte among the equal filler bytes, so that the check of the file below proves
    // where the tune lies, not just that it is there.
    settings.music->bytes[0x123] = 0x42;
    std::vector<std::uint8_t> program = make_show_program(slides, settings, tool_dir(), "s.prg");
    // Asserted, since the checks below index into the program.
    ASSERT_GT(program.size(), 0x2000u);
    // SYS 2061, and the tune at its own address in the file.
    EXPECT_EQ(program[0], 0x01);
    EXPECT_EQ(program[1], 0x08);
    // The file starts with its two-byte load address, $0801 with the low byte first, so the byte
    // for address A is at index 2 + A - $0801. For $1123, which is $1000 + $123, that is index
    // $924.
    EXPECT_EQ(program[2 + 0x1123 - 0x0801], 0x42);
    std::vector<shown_picture> shown = read_show_program(program, "s.prg");
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const c64_picture& picture = pictures[i];
        bool multicolor = picture.mode == display_mode::multicolor;
        EXPECT_EQ(shown[i].bitmap, picture.frames[0].bitmap) << i;
        EXPECT_EQ(shown[i].screen, picture.frames[0].screen) << i;
        // The two values differ only in bit 4, which the VIC-II's control register uses to switch
        // multicolor on.
        EXPECT_EQ(shown[i].control, multicolor ? 0x18 : 0x08) << i;
        EXPECT_EQ(shown[i].border, 14) << i;
        // picture_of gives a hires picture no background; the show is expected to hold 14 for it,
        // the same value as the border.
        EXPECT_EQ(shown[i].background, multicolor ? 6 : 14) << i;
        if (multicolor) {
            EXPECT_EQ(shown[i].colors, picture.color_ram);
        }
    }
}

TEST(ShowProgram, GivesBackFliMciAndAsslacePicturesBesidePlainOnes) {
    const show_kind kinds[] = {show_kind::fli, show_kind::mci, show_kind::asslace};
    std::vector<c64_picture> pictures{picture_of(display_mode::hires, 4, false)};
    for (show_kind kind : kinds) {
        // The kind's number serves as the seed, so the three pictures get different data.
        pictures.push_back(picture_of(kind, static_cast<unsigned>(kind)));
    }
    std::vector<show_slide> slides;
    for (const c64_picture& picture : pictures) {
        slides.push_back(make_show_slide(picture, "picture.png"));
    }
    std::vector<std::uint8_t> program = make_show_program(slides, {}, tool_dir(), "s.prg");
    // The table's extended version, which says each picture's kind.
    EXPECT_EQ(program[2 + 0x0810 - 0x0801 + 2], Asm6510::show_extended_version);
    std::vector<shown_picture> shown = read_show_program(program, "s.prg");
    ASSERT_EQ(shown.size(), pictures.size());
    EXPECT_EQ(shown[0].kind, show_kind::plain);
    EXPECT_EQ(picture_of_shown(shown[0]).frames[0].bitmap, pictures[0].frames[0].bitmap);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        const c64_picture& picture = pictures[i];
        c64_picture back = picture_of_shown(shown[i]);
        // The hires picture is at index 0, so the picture at index i was made from kinds[i - 1].
        EXPECT_EQ(shown[i].kind, kinds[i - 1]);
        EXPECT_EQ(back.mode, picture.mode);
        EXPECT_EQ(back.interlace, picture.interlace);
        EXPECT_EQ(back.color_ram, picture.color_ram);
        EXPECT_EQ(back.border, 14);
        // FLI has one frame to compare, the interlaced kinds have two.
        for (int frame = 0; frame < (picture.interlace ? 2 : 1); ++frame) {
            EXPECT_EQ(back.frames[frame].bitmap, picture.frames[frame].bitmap) << frame;
            EXPECT_EQ(back.frames[frame].screen, picture.frames[frame].screen) << frame;
            EXPECT_EQ(back.frames[frame].background, picture.frames[frame].background) << frame;
        }
    }
    // MCI shows its second frame one pixel to the right, Asslace does not.
    EXPECT_EQ(shown[2].control2, 0x19);
    EXPECT_EQ(shown[3].control2, 0x18);
}

TEST(ShowProgram, RefusesPicturesThatDoNotFitWithTheNumberThatFit) {
    std::vector<show_slide> slides;
    for (unsigned seed = 0; seed < 7; ++seed) {
        // Each picture is 9000 random bytes of bitmap and screen RAM, which do not shrink. Five
        // need about 45000 of the 45056 bytes in $1000-$BFFF before any overhead, so four are
        // expected to fit.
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
    // A two-frame picture keeps $8000-$843F and $A000-$BFFF for its second frame: three
    // noisy pictures fit below it, and the Asslace picture with its sprite code nowhere.
    slides.resize(3);
    // The three noisy pictures take about 27000 of the 28672 bytes below $8000. That leaves under
    // 1700 there and 7104 bytes in $8440-$9FFF, the only other gap.
    slides.push_back(make_show_slide(picture_of(show_kind::asslace, 1), "p.png"));
    try {
        make_show_program(slides, {}, tool_dir(), "s.prg");
        ADD_FAILURE() << "the second frame's memory was given to pictures";
    } catch (const error& e) {
        EXPECT_STREQ(e.what(),
                     "s.prg: the pictures do not fit in the show's memory: only the first 3 of 4 "
                     "fit");
    }
}

TEST(SplitIntoShows, GivesATwoFramePictureTheMemoryOfItsSecondFrame) {
    // Four noisy hires pictures fill most of a show; beside them a two-frame picture would
    // need $8000-$843F and $A000-$BFFF, where the fourth one lies, so it starts a show.
    std::vector<show_slide> slides;
    for (unsigned seed = 0; seed < 4; ++seed) {
        slides.push_back(make_show_slide(picture_of(display_mode::hires, seed, true), "p.png"));
    }
    slides.push_back(make_show_slide(picture_of(show_kind::mci, 1), "p.png"));
    // The result is the number of slides in each show, in slide order, so the counts add up to the
    // number of slides.
    EXPECT_EQ(split_into_shows(slides, std::nullopt, "s.d64"), (std::vector<std::size_t>{4, 1}));
    // The MCI picture first: the noisy pictures that fit beside it follow in its show.
    std::rotate(slides.begin(), slides.end() - 1, slides.end());
    // The rotation puts the MCI picture first and keeps the order of the others. Its show takes
    // two noisy pictures, and the remaining two make the second show.
    EXPECT_EQ(split_into_shows(slides, std::nullopt, "s.d64"), (std::vector<std::size_t>{3, 2}));
    try {
        // The tune is refused because a slide needs the second frame's memory, even though a show
        // of noisy pictures alone would not reserve it.
        split_into_shows(slides, music_at(0x8000, 0x100), "s.d64");
        ADD_FAILURE() << "a tune on the second frame's screen RAM was taken";
    } catch (const error& e) {
        EXPECT_THAT(e.what(), HasSubstr("s.d64: the tune at $8000-$80FF collides with the second "
                                        "frame"));
    }
}

TEST(ReadShowProgram, RefusesDamagedShows) {
    std::vector<show_slide> slides{
        make_show_slide(picture_of(display_mode::hires, 3, false), "p.png")};
    // Each case below damages its own copy of this program, so no damage hides another.
    std::vector<std::uint8_t> program = make_show_program(slides, {}, tool_dir(), "s.prg");
    std::vector<std::uint8_t> foreign = program;
    // Index 18 is address $0811, just before the version byte at index 19.
    foreign[2 + 0x10] = 'x';
    EXPECT_THROW(read_show_program(foreign, "s.prg"), error);
    // A show of a later version.
    std::vector<std::uint8_t> later_version = program;
    // The version is at $0812, index 2 + 15 + 2 = 19. Seven is one more than the highest version
    // the reader takes, so a new table version means changing this test too.
    later_version[2 + 0x0810 - 0x0801 + 2] = 7;
    EXPECT_THAT([&] { read_show_program(later_version, "s.prg"); },
                testing::ThrowsMessage<error>(testing::StrEq(
                    "s.prg: a show of table version 7; this zarnit reads versions 1 to 6")));
    std::vector<std::uint8_t> no_count = program;
    // Index 21 is address $0814, two bytes after the version; a zero there has to be refused.
    no_count[2 + 0x10 + 3] = 0;
    EXPECT_THROW(read_show_program(no_count, "s.prg"), error);
    // The first $900 bytes of the file reach up to address $10FE. The table stays whole, and the
    // cut falls in the picture data that starts at $1000.
    std::vector<std::uint8_t> truncated(program.begin(), program.begin() + 0x900);
    EXPECT_THROW(read_show_program(truncated, "s.prg"), error);
}

// Shows that earlier zarnit-shows made (tables 1 to 4, data in the earlier crunched formats)
// give back the pictures that a show of the same pictures made now holds.
TEST(ReadShowProgram, ReadsShowsOfTheEarlierFormats) {
    const std::filesystem::path data = ZARNIT_TEST_DATA;
    const std::string sample = (data / "first_format" / "sample.png").string();
    struct old_show {
        const char* file;
        int version;
        // The arguments for zarnit-show that make the same show again; the output name is added in
        // the loop.
        std::vector<std::string> pictures;
    };
    // Versions 1 and 2 hold the first crunched format, 3 and 4 the second.
    const old_show shows[] = {{"first_format/plain_show.prg", 1, {"-mc", sample}},
                              {"first_format/show.prg", 2, {"-h", sample, "-mci", sample}},
                              {"second_format/plain_show.prg", 3, {"-mc", sample}},
                              {"second_format/show.prg", 4, {"-h", sample, "-mci", sample}}};
    for (const old_show& show : shows) {
        SCOPED_TRACE(show.file);
        std::vector<std::uint8_t> old_program = file_bytes((data / show.file).string());
        // Makes sure that the stored file really has the old table version; otherwise the test
        // could pass without reading an earlier format.
        ASSERT_EQ(old_program[2 + 0x0810 - 0x0801 + 2], show.version);
        scoped_temp_dir dir;
        std::vector<std::string> args = show.pictures;
        args.push_back("new.prg");
        // The program runs in the temporary directory, so the relative name new.prg ends up there
        // and goes away with it.
        run_result made = run_program(ZARNIT_SHOW_BINARY, args, dir.path().string());
        ASSERT_EQ(made.exit_status, 0) << made.err;
        std::vector<shown_picture> old_pictures = read_show_program(old_program, show.file);
        std::vector<shown_picture> new_pictures =
            read_show_program(file_bytes(dir.file("new.prg")), "new.prg");
        ASSERT_EQ(old_pictures.size(), new_pictures.size());
        for (std::size_t i = 0; i < old_pictures.size(); ++i) {
            const shown_picture& a = old_pictures[i];
            const shown_picture& b = new_pictures[i];
            // All fields are joined into one condition, so a failure names the picture's index but
            // not the field that differs.
            EXPECT_TRUE(a.kind == b.kind && a.control == b.control && a.border == b.border &&
                        a.background == b.background && a.control2 == b.control2 &&
                        a.background2 == b.background2)
                << i;
            EXPECT_TRUE(a.screen == b.screen && a.colors == b.colors && a.bitmap == b.bitmap &&
                        a.screen2 == b.screen2 && a.bitmap2 == b.bitmap2)
                << i;
        }
    }
}

}  // namespace
}  // namespace zarnit
