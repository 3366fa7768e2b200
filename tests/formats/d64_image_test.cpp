// 1541 disk images, checked by Debian's disk tools: cc1541 validates the BAM and lists the
// directory, cbmconvert extracts the program again.
#include "formats/d64_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// Seeding with the size makes the bytes repeatable: the same size gives the same program on every
// run. The size must be at least 2, since the load address overwrites the first two bytes, low
// byte first.
std::vector<std::uint8_t> some_program(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<std::uint8_t> program(size);
    for (std::uint8_t& byte : program) {
        byte = static_cast<std::uint8_t>(random());
    }
    program[0] = 0x01;  // load address $0801
    program[1] = 0x08;
    return program;
}

// Track 18 starts after 17 tracks of 21 sectors.
constexpr std::size_t directory_track_offset = 17 * 21 * 256;

// The parameter is the program's size in bytes, its two-byte load address included.
class D64Image : public testing::TestWithParam<std::size_t> {};

// Writes an image, has one tool list it and another extract it, then looks at the raw directory
// entry. 174848 bytes are the 683 sectors of a 35-track disk at 256 bytes each.
TEST_P(D64Image, ReadsBackItsOneProgramInDebiansDiskTools) {
    std::vector<std::uint8_t> program = some_program(GetParam());
    scoped_temp_dir dir;
    std::string image_path = dir.file("disk.d64");
    write_d64_image(image_path, program, "sample.png");
    std::vector<std::uint8_t> image = file_bytes(image_path);
    ASSERT_EQ(image.size(), 174848u);

    // Without -V cc1541 would repair what it finds wrong; with it, it only lists.
    run_result listing = run_program("/usr/bin/cc1541", {"-V", "disk.d64"}, dir.path().string());
    EXPECT_EQ(listing.exit_status, 0) << listing.out << listing.err;
    // cc1541 shows the unshifted PETSCII letters in lower case.
    std::size_t blocks = (program.size() + 253) / 254;
    // A sector carries 254 bytes of a file after its two-byte link, and a part-filled sector
    // counts as a whole block: 254 bytes take 1 block, 255 take 2.
    EXPECT_THAT(listing.out,
                testing::ContainsRegex("\n" + std::to_string(blocks) + " +\"sample.png\" +prg"));
    // 664 is the 683 sectors less the 19 of track 18, which the directory keeps for itself.
    EXPECT_THAT(listing.out, testing::HasSubstr(std::to_string(664 - blocks) + " blocks free."));
    EXPECT_EQ(file_bytes(image_path), image) << "cc1541 changed the image";

    // A folder of its own keeps the image out of the file count below; the tool runs inside it,
    // hence the ../ in its argument.
    std::filesystem::create_directory(dir.path() / "out");
    run_result extracted =
        run_program("/usr/bin/cbmconvert", {"-N", "-d", "../disk.d64"}, dir.file("out"));
    EXPECT_EQ(extracted.exit_status, 0) << extracted.err;
    std::vector<std::filesystem::path> files;
    for (const auto& file : std::filesystem::directory_iterator(dir.path() / "out")) {
        files.push_back(file.path());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "sample.png.prg");
    EXPECT_EQ(file_bytes(files[0].string()), program);

    // The first directory entry: a closed PRG whose name pads with shifted spaces.
    const std::uint8_t* entry = image.data() + directory_track_offset + 256;
    // The entry lies in sector 1 of track 18, behind the BAM in sector 0. Bytes 0 and 1 link to
    // the next directory sector, byte 2 is the file type, 3 and 4 point at the first data sector,
    // and the 16-character name starts at 5. SAMPLE.PNG fills bytes 5 to 14, so 15 is the first
    // padding byte.
    EXPECT_EQ(entry[2], 0x82);
    EXPECT_EQ(std::string(entry + 5, entry + 15), "SAMPLE.PNG");
    EXPECT_EQ(entry[15], 0xA0);
}

// One sector, one byte more than a sector holds, a display program, and one that spans the
// tracks on both sides of the directory.
INSTANTIATE_TEST_SUITE_P(Sizes, D64Image, testing::Values(2, 255, 19434, 120000));

// The limit is exact: 664 blocks of 254 bytes hold 168656 bytes, so 168657 are refused and 168656
// still give an image of the usual size.
TEST(D64ImageLimits, RefusesAProgramLargerThanTheDisk) {
    EXPECT_THAT([] { make_d64_image(some_program(664 * 254 + 1), "big", "big.d64"); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("big.d64: a program of 168657 bytes does not fit on a 1541 "
                                   "disk")));
    EXPECT_EQ(make_d64_image(some_program(664 * 254), "full", "full.d64").size(), 174848u);
}

// Each file is rounded up to blocks on its own: 30000 bytes take 119, 254 take 1 and 70000 take
// 276, together the 396 subtracted from the free count.
TEST(D64ImageFiles, ReadsBackSeveralProgramsInDebiansDiskTools) {
    const std::vector<d64_file> files{{"first", some_program(30000)},
                                      {"second", some_program(254)},
                                      {"third", some_program(70000)}};
    scoped_temp_dir dir;
    write_bytes(dir.file("disk.d64"), make_d64_image(files, "shows", "disk.d64"));
    run_result listing = run_program("/usr/bin/cc1541", {"-V", "disk.d64"}, dir.path().string());
    EXPECT_EQ(listing.exit_status, 0) << listing.out << listing.err;
    EXPECT_THAT(listing.out, testing::ContainsRegex("119 +\"first\" +prg"));
    // The newline ties the 1 to the start of its line; without it a count such as 11 would match
    // too.
    EXPECT_THAT(listing.out, testing::ContainsRegex("\n1 +\"second\" +prg"));
    EXPECT_THAT(listing.out, testing::ContainsRegex("276 +\"third\" +prg"));
    EXPECT_THAT(listing.out, testing::HasSubstr(std::to_string(664 - 396) + " blocks free."));
    std::filesystem::create_directory(dir.path() / "out");
    run_result extracted =
        run_program("/usr/bin/cbmconvert", {"-N", "-d", "../disk.d64"}, dir.file("out"));
    EXPECT_EQ(extracted.exit_status, 0) << extracted.err;
    for (const d64_file& file : files) {
        EXPECT_EQ(file_bytes(dir.file("out/" + file.name + ".prg")), file.program) << file.name;
    }
    // Either program would fit alone at 355 blocks, but the two need 710 of the 664. The message
    // gives their sizes added up.
    EXPECT_THAT(
        [&] {
            make_d64_image({{"a", some_program(90000)}, {"b", some_program(90000)}}, "d", "d.d64");
        },
        testing::ThrowsMessage<error>(
            testing::StrEq("d.d64: programs of 180000 bytes do not fit on a 1541 disk")));
}

// Letters come out as ASCII capitals, whose codes are those of the unshifted PETSCII letters.
// Characters that are not kept become a dash byte by byte, so the two UTF-8 bytes after x_y give
// two dashes. Names are cut at the 16 characters a directory entry has room for.
TEST(PetsciiFileName, KeepsWhatTheDirectoryShowsAndTheDosAccepts) {
    struct name_case {
        const char* name;
        const char* petscii;
    };
    for (name_case c : std::vector<name_case>{{"sample", "SAMPLE"},
                                              {"My Picture-2.kla", "MY PICTURE-2.KLA"},
                                              {"a*b?c,d:e=f\"g@h", "A-B-C-D-E-F-G-H"},
                                              {"x_y\xc3\xa9", "X-Y--"},
                                              {"a-very-long-picture-name", "A-VERY-LONG-PICT"},
                                              {"", "PICTURE"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(petscii_file_name(c.name), c.petscii);
    }
}

}  // namespace
}  // namespace zarnit
