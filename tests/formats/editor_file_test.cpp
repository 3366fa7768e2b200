// Editor files written from a picture in memory, checked at the offsets of the formats'
// documentation (written out here, not taken from the writer's tables), and read back.
#include "formats/editor_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error.h"

namespace zarnit {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

/// Bytes that differ from cell to cell and from block to block.
std::vector<std::uint8_t> pattern(std::size_t size, int seed) {
    std::vector<std::uint8_t> bytes(size);
    // The factor 7 sets neighbouring bytes apart, and the remainder by the prime 251 gives a
    // period that fits no cell, row or page size, so a block written 8, 40 or 256 bytes off does
    // not compare equal. The seed moves the start: seed 1 begins 31, 38, 45 and seed 2 begins 62,
    // 69, 76.
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 31) % 251);
    }
    return bytes;
}

// Fills just the blocks that the mode uses and leaves the others as a new picture has them. The
// tests rely on this: a single-frame picture keeps an untouched second frame, and a hires picture
// keeps an empty colour RAM.
c64_picture full_screen(display_mode mode, bool interlace = false) {
    c64_picture picture;
    picture.mode = mode;
    picture.interlace = interlace;
    picture.columns = 40;
    picture.rows = 25;
    picture.border = 14;
    picture.frames[0].bitmap = pattern(8000, 1);
    // FLI needs eight screen RAMs of 1024 bytes each, 8192 in all, while the other modes need one
    // byte for each of the 40 x 25 cells.
    picture.frames[0].screen = pattern(mode == display_mode::fli ? 8192 : 1000, 2);
    // Hires cells take both of their colours from screen RAM, so there is no common background to
    // record.
    picture.frames[0].background = mode == display_mode::hires ? no_color : 6;
    if (mode != display_mode::hires) {
        picture.color_ram = pattern(1000, 3);
        // One cell without a colour RAM colour shows what becomes of the mark when a format keeps
        // four bits of it.
        picture.color_ram[0] = no_color;
    }
    if (interlace) {
        // Seeds 4 and 5 differ from those of the first frame, so a writer or reader that mixes up
        // the frames is noticed. The background stays 6 in both, because TruePaint has room for
        // one.
        picture.frames[1].bitmap = pattern(8000, 4);
        picture.frames[1].screen = pattern(1000, 5);
        picture.frames[1].background = 6;
    }
    return picture;
}

// The stretch must lie inside the file, since the iterators are not checked. The tests therefore
// assert the file size before they cut anything out.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& file, int offset, int length) {
    return std::vector<std::uint8_t>(file.begin() + offset, file.begin() + offset + length);
}

// Works on its own copy, so the picture a test compares with keeps its full bytes. The pattern has
// high nibbles set, for example 0x5D in a colour RAM byte becomes 0x0D, which is what the four
// bits of colour RAM can hold.
std::vector<std::uint8_t> low_nibbles(std::vector<std::uint8_t> bytes) {
    for (std::uint8_t& byte : bytes) {
        byte &= 0x0F;
    }
    return bytes;
}

/// Every byte of `file` outside the listed [offset, offset + length) stretches is zero.
void expect_zero_elsewhere(const std::vector<std::uint8_t>& file,
                           std::vector<std::pair<int, int>> used) {
    // Marks the used bytes first and then scans the rest. Stretches may come in any order or
    // overlap, but each must end inside the file, as fill_n does not check.
    std::vector<bool> in_use(file.size(), false);
    for (auto [offset, length] : used) {
        std::fill_n(in_use.begin() + offset, length, true);
    }
    // The scan starts behind the two bytes of the load address, which callers check on their own.
    for (std::size_t i = 2; i < file.size(); ++i) {
        if (!in_use[i]) {
            // The assertion leaves this helper at the first wrong byte, so a shifted block does
            // not report thousands of failures.
            ASSERT_EQ(file[i], 0) << "offset " << i;
        }
    }
}

TEST(EditorFile, KoalaHoldsItsBlocksAtTheirOffsets) {
    c64_picture picture = full_screen(display_mode::multicolor);
    std::vector<std::uint8_t> file = editor_file_bytes(picture, editor_format::koala, "p.kla");
    // 2 bytes of load address, 8000 of bitmap, 1000 of screen RAM, 1000 of colour RAM and 1 of
    // background make 10003.
    ASSERT_EQ(file.size(), 10003u);
    // The load address is stored low byte first, so 0x00 0x60 stands for $6000.
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1], 0x60);
    EXPECT_EQ(slice(file, 2, 8000), picture.frames[0].bitmap);
    EXPECT_EQ(slice(file, 8002, 1000), picture.frames[0].screen);
    EXPECT_EQ(slice(file, 9002, 1000), low_nibbles(picture.color_ram));
    EXPECT_EQ(file[9002], 15);  // the no-colour mark as the 4-bit colour RAM keeps it
    EXPECT_EQ(file[10002], 6);
}

TEST(EditorFile, AdvancedArtStudioKeepsTheBackgroundTwiceAndTheColourRamBehindZeros) {
    c64_picture picture = full_screen(display_mode::multicolor);
    std::vector<std::uint8_t> file =
        editor_file_bytes(picture, editor_format::advanced_art_studio, "p.ocp");
    // The colour RAM is the last block: $4338 + 1000 is $4720, which is 10016 bytes past $2000,
    // and the load address adds 2.
    ASSERT_EQ(file.size(), 10018u);
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1], 0x20);
    EXPECT_EQ(slice(file, 2, 8000), picture.frames[0].bitmap);
    // Offsets are written as memory address minus load address plus the 2 bytes in front: $3F40 -
    // $2000 is 8000, so the screen RAM starts at 8002, right behind the bitmap.
    EXPECT_EQ(slice(file, 0x3F40 - 0x2000 + 2, 1000), picture.frames[0].screen);
    EXPECT_EQ(file[0x4328 - 0x2000 + 2], 6);
    EXPECT_EQ(file[0x4329 - 0x2000 + 2], 6);
    EXPECT_EQ(slice(file, 0x4338 - 0x2000 + 2, 1000), low_nibbles(picture.color_ram));
    // The first stretch joins bitmap and screen RAM. What remains to be zero are the 14 bytes from
    // 9004 to 9017, between the second background and the colour RAM.
    expect_zero_elsewhere(file, {{2, 9000}, {0x2328 + 2, 2}, {0x2338 + 2, 1000}});
}

TEST(EditorFile, ArtStudioEndsWithTheBorderAndSixZeros) {
    c64_picture picture = full_screen(display_mode::hires);
    std::vector<std::uint8_t> file = editor_file_bytes(picture, editor_format::art_studio, "p.art");
    // 2 + 8000 + 1000 bytes, then the border at 9002 and six more bytes up to 9008.
    ASSERT_EQ(file.size(), 9009u);
    EXPECT_EQ(file[1], 0x20);
    EXPECT_EQ(slice(file, 2, 8000), picture.frames[0].bitmap);
    EXPECT_EQ(slice(file, 8002, 1000), picture.frames[0].screen);
    EXPECT_EQ(file[9002], 14);
    expect_zero_elsewhere(file, {{2, 9001}});
}

TEST(EditorFile, FliGraphHoldsLineBackgroundsColourRamScreensAndBitmap) {
    c64_picture picture = full_screen(display_mode::fli);
    std::vector<std::uint8_t> file = editor_file_bytes(picture, editor_format::fli_graph, "p.bml");
    // The bitmap comes last, at 0x2500 from the load address: 9472 + 8000 + 2 is 17474.
    ASSERT_EQ(file.size(), 17474u);
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1], 0x3B);
    // The picture has no line backgrounds of its own, so the writer has to repeat the frame's
    // background for each of the 200 lines.
    EXPECT_EQ(slice(file, 2, 200), std::vector<std::uint8_t>(200, 6));
    EXPECT_EQ(slice(file, 0x100 + 2, 1000), low_nibbles(picture.color_ram));
    EXPECT_EQ(slice(file, 0x500 + 2, 8192), picture.frames[0].screen);
    EXPECT_EQ(slice(file, 0x2500 + 2, 8000), picture.frames[0].bitmap);
    // Two gaps must be zero: 202 to 257 behind the line backgrounds, and 1258 to 1281 behind the
    // colour RAM. Screens and bitmap touch, so one stretch covers both.
    expect_zero_elsewhere(file, {{2, 200}, {0x102, 1000}, {0x502, 8192 + 8000}});
}

TEST(EditorFile, TruePaintHoldsBothFramesAndOneBackground) {
    c64_picture picture = full_screen(display_mode::multicolor, true);
    std::vector<std::uint8_t> file = editor_file_bytes(picture, editor_format::true_paint, "p.mci");
    ASSERT_EQ(file.size(), 19434u);
    EXPECT_EQ(file[0], 0x00);
    EXPECT_EQ(file[1], 0x9C);
    // Turns a memory address into an offset in the file: $9C00 gives 2 and $A000 gives 1026.
    auto at = [](int address) { return address - 0x9C00 + 2; };
    EXPECT_EQ(slice(file, at(0x9C00), 1000), picture.frames[0].screen);
    EXPECT_EQ(file[at(0x9FE8)], 0xE6);  // border 14 high, background 6 low
    EXPECT_EQ(file[at(0x9FE9)], 1);
    EXPECT_EQ(slice(file, at(0xA000), 8000), picture.frames[0].bitmap);
    EXPECT_EQ(slice(file, at(0xC000), 8000), picture.frames[1].bitmap);
    EXPECT_EQ(slice(file, at(0xE000), 1000), picture.frames[1].screen);
    EXPECT_EQ(slice(file, at(0xE400), 1000), low_nibbles(picture.color_ram));
    // The first stretch is 1002 long because the border and background byte and the one after it
    // follow the 1000 bytes of screen RAM directly.
    expect_zero_elsewhere(file, {{at(0x9C00), 1002},
                                 {at(0xA000), 8000},
                                 {at(0xC000), 8000},
                                 {at(0xE000), 1000},
                                 {at(0xE400), 1000}});
}

// One format with the mode and interlace setting it accepts. The name becomes the last part of the
// test's name.
struct round_trip_case {
    const char* name;
    editor_format format;
    display_mode mode;
    bool interlace;
};

class EditorFileRoundTrip : public testing::TestWithParam<round_trip_case> {};

TEST_P(EditorFileRoundTrip, ReadsBackThePicture) {
    c64_picture written = full_screen(GetParam().mode, GetParam().interlace);
    // The reader gets a name without an extension, so it has to tell the layout from the bytes
    // alone.
    c64_picture read = read_editor_file(editor_file_bytes(written, GetParam().format, "p"), "p");
    EXPECT_EQ(read.mode, written.mode);
    EXPECT_EQ(read.interlace, written.interlace);
    EXPECT_FALSE(read.escos);
    EXPECT_EQ(read.columns, 40);
    EXPECT_EQ(read.rows, 25);
    // Both frames are compared even without interlace, where the second one must come back as
    // untouched as it was written.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(read.frames[frame].bitmap, written.frames[frame].bitmap);
        EXPECT_EQ(read.frames[frame].screen, written.frames[frame].screen);
    }
    // High nibbles are lost in the file, and the no-colour mark comes back as plain colour 15. For
    // hires both sides are empty.
    EXPECT_EQ(read.color_ram, low_nibbles(written.color_ram));
    if (GetParam().mode != display_mode::hires) {
        EXPECT_EQ(read.frames[0].background, 6);
    }
    if (GetParam().interlace) {
        EXPECT_EQ(read.frames[1].background, 6);
    }
    // Of the five layouts these two have a place for the border, so the others give nothing to
    // compare.
    if (GetParam().format == editor_format::art_studio ||
        GetParam().format == editor_format::true_paint) {
        EXPECT_EQ(read.border, 14);
    }
    // The FLI file holds 200 equal line backgrounds, and the reader is expected to fold them into
    // the one background of the frame.
    EXPECT_TRUE(read.line_backgrounds.empty());
}

// GoogleTest accepts letters, digits and underscores in the generated names and needs them to be
// unique, hence names such as AdvancedArtStudio without spaces.
INSTANTIATE_TEST_SUITE_P(
    Formats, EditorFileRoundTrip,
    testing::Values(
        round_trip_case{"Koala", editor_format::koala, display_mode::multicolor, false},
        round_trip_case{"AdvancedArtStudio", editor_format::advanced_art_studio,
                        display_mode::multicolor, false},
        round_trip_case{"ArtStudio", editor_format::art_studio, display_mode::hires, false},
        round_trip_case{"FliGraph", editor_format::fli_graph, display_mode::fli, false},
        round_trip_case{"TruePaint", editor_format::true_paint, display_mode::multicolor, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorFile, ReadsTheVariantsOtherToolsWrite) {
    c64_picture hires = full_screen(display_mode::hires);
    std::vector<std::uint8_t> art = editor_file_bytes(hires, editor_format::art_studio, "p");
    art.resize(9002);  // bitmap and screen RAM only
    c64_picture short_art = read_editor_file(art, "p");
    EXPECT_EQ(short_art.mode, display_mode::hires);
    EXPECT_EQ(short_art.frames[0].screen, hires.frames[0].screen);
    // The cut at 9002 removes the border byte, so the 14 of the written picture is gone and the
    // reader falls back to 0.
    EXPECT_EQ(short_art.border, 0);

    c64_picture fli = full_screen(display_mode::fli);
    std::vector<std::uint8_t> bml = editor_file_bytes(fli, editor_format::fli_graph, "p");
    // The same file from $3C00 on: the two bytes before it become the load address.
    std::vector<std::uint8_t> at_3c00(bml.begin() + 0x100, bml.end());
    // Offset 0x100 of the full file is address $3BFE, so after these two bytes are overwritten,
    // offset 2 holds $3C00, the start of the colour RAM. The line backgrounds are cut off, which
    // is why a background of 0 is expected below.
    at_3c00[0] = 0x00;
    at_3c00[1] = 0x3C;
    c64_picture read = read_editor_file(at_3c00, "p");
    EXPECT_EQ(read.mode, display_mode::fli);
    EXPECT_EQ(read.frames[0].background, 0);
    EXPECT_EQ(read.frames[0].bitmap, fli.frames[0].bitmap);
    EXPECT_EQ(read.frames[0].screen, fli.frames[0].screen);
}

TEST(EditorFile, KeepsFliLineBackgroundsThatChangeDownTheScreen) {
    c64_picture fli = full_screen(display_mode::fli);
    fli.line_backgrounds.assign(200, 6);
    // A single different line, the last, is enough to make the reader keep the list instead of one
    // background.
    fli.line_backgrounds[199] = 0xF2;  // a high nibble that the register does not keep
    c64_picture read = read_editor_file(editor_file_bytes(fli, editor_format::fli_graph, "p"), "p");
    ASSERT_EQ(read.line_backgrounds.size(), 200u);
    EXPECT_EQ(read.line_backgrounds[0], 6);
    EXPECT_EQ(read.line_backgrounds[199], 2);
    EXPECT_EQ(read.frames[0].background, 6);
}

TEST(EditorFile, RefusesFilesOfNoKnownLayout) {
    // One byte short of a Koala file but with its load address $6000, so the address alone must
    // not decide the layout.
    std::vector<std::uint8_t> koala_minus_one(10002, 0);
    koala_minus_one[1] = 0x60;
    EXPECT_THAT([&] { read_editor_file(koala_minus_one, "x.kla"); },
                ThrowsMessage<error>(StrEq("x.kla: not a Koala, Advanced Art Studio, Art Studio, "
                                           "FLI or TruePaint file (10002 bytes, load address "
                                           "$6000)")));
    // With a single byte there is no load address to report, and the message leaves it out.
    EXPECT_THAT([&] { read_editor_file({7}, "y"); },
                ThrowsMessage<error>(StrEq("y: not a Koala, Advanced Art Studio, Art Studio, FLI "
                                           "or TruePaint file (1 bytes)")));
}

// A picture that does not fit the format, with the whole message expected. The picture is kept by
// value, so each case owns what its helper changed.
struct refusal_case {
    const char* name;
    editor_format format;
    c64_picture picture;
    const char* message;
};

// GoogleTest finds this by argument type when it prints a parameter. Without it a failure would
// show the raw bytes of the struct.
void PrintTo(const refusal_case& c, std::ostream* os) {
    *os << c.name;
}

// This helper and the ones below take the picture by value, change one property and return the
// copy, so they can be wrapped around full_screen in the table.
c64_picture with_frame_2_background(c64_picture picture, int background) {
    picture.frames[1].background = background;
    return picture;
}

c64_picture small(c64_picture picture) {
    // The blocks keep their full size. The refusal has to come from the column count, as 20
    // columns of 8 pixels make the 160 in the message.
    picture.columns = 20;
    return picture;
}

c64_picture escos(c64_picture picture) {
    picture.escos = true;
    return picture;
}

c64_picture with_overlays(c64_picture picture) {
    picture.overlay_sprites.assign(64, 0);
    return picture;
}

c64_picture unique(c64_picture picture) {
    // A map that is not empty is what marks a picture as stored in unique cells; its zeros do not
    // matter here.
    picture.char_map.assign(1000, 0);
    return picture;
}

class EditorFileRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(EditorFileRefusal, NamesTheFileTheFormatAndThePicture) {
    EXPECT_THAT([&] { editor_file_bytes(GetParam().picture, GetParam().format, "out"); },
                ThrowsMessage<error>(StrEq(GetParam().message)));
}

// Most rows break the mode: interlace turns multicolor into MCI, and sprites turn hires into
// something Art Studio cannot hold. The last three have the right mode and fail on the second
// background, the size or the cell map.
INSTANTIATE_TEST_SUITE_P(
    Messages, EditorFileRefusal,
    testing::Values(
        refusal_case{"FliAsKoala", editor_format::koala, full_screen(display_mode::fli),
                     "out: Koala Paint files (.kla) hold multicolor pictures, not FLI"},
        refusal_case{"MciAsAdvancedArtStudio", editor_format::advanced_art_studio,
                     full_screen(display_mode::multicolor, true),
                     "out: Advanced Art Studio files (.ocp) hold multicolor pictures, not MCI"},
        refusal_case{"AsslaceAsTruePaint", editor_format::true_paint,
                     full_screen(display_mode::asslace, true),
                     "out: TruePaint files (.mci) hold MCI pictures, not Asslace"},
        refusal_case{"OverlaysAsArtStudio", editor_format::art_studio,
                     with_overlays(full_screen(display_mode::hires)),
                     "out: Art Studio files (.art) hold hires pictures, not hires with sprite "
                     "overlays"},
        refusal_case{"EscosAsArtStudio", editor_format::art_studio,
                     escos(full_screen(display_mode::hires)),
                     "out: Art Studio files (.art) hold hires pictures, not ESCOS hires sprites"},
        refusal_case{"MulticolorAsFliGraph", editor_format::fli_graph,
                     full_screen(display_mode::multicolor),
                     "out: FLI Graph files (.bml) hold FLI pictures, not multicolor"},
        refusal_case{"TwoBackgroundsAsTruePaint", editor_format::true_paint,
                     with_frame_2_background(full_screen(display_mode::multicolor, true), 0),
                     "out: TruePaint files (.mci) hold one background for both frames, not 6 "
                     "and 0"},
        refusal_case{"SmallPictureAsKoala", editor_format::koala,
                     small(full_screen(display_mode::multicolor)),
                     "out: Koala Paint files (.kla) hold 320 x 200 pixels in cells of 8 x 8, "
                     "not 160 x 200 in cells of 8 x 8"},
        refusal_case{"UniqueCellsAsKoala", editor_format::koala,
                     unique(full_screen(display_mode::multicolor)),
                     "out: Koala Paint files (.kla) hold every cell, not unique cells with a "
                     "map"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorFile, ExtensionsNameTheirFormats) {
    // Starts as a format that neither successful call below expects, so a call that returns true
    // without setting it would be noticed.
    editor_format format = editor_format::koala;
    EXPECT_TRUE(editor_format_of_path("dir.x/pic.MCI", format));
    EXPECT_EQ(format, editor_format::true_paint);
    EXPECT_TRUE(editor_format_of_path("pic.ocp", format));
    EXPECT_EQ(format, editor_format::advanced_art_studio);
    EXPECT_FALSE(editor_format_of_path("pic.png", format));
    // The dot belongs to the directory, so the file itself has no extension.
    EXPECT_FALSE(editor_format_of_path("dir.kla/pic", format));
}

}  // namespace
}  // namespace zarnit
