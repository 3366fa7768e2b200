/*
 * Checks the steps that turn a converted picture into a display program: choosing the template,
 * filling in its words, refusing file names, computing the program's size and running the
 * assembler. The first four are called directly with fixed values. The last goes through a fixture
 * in which a shell script takes the assembler's place, so that exit codes, signals and damaged
 * outputs can be produced at will. The fixture puts the raw data files into an output set, passes
 * that set to do_generate_prg and commits it only when the call returns. A throw therefore has to
 * leave the picture folder as it was.
 */
#include "prg/generate_prg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "common/error.h"
#include "common/output_set.h"
#include "formats/raw_files.h"
#include "support/test_support.h"

namespace {

using testing::StrEq;
using testing::ThrowsMessage;
using zarnit::display_mode;
using zarnit::Asm6510::prg_kind;
using zarnit::testing_support::file_bytes;
using zarnit::testing_support::file_exists;
using zarnit::testing_support::scoped_temp_dir;
using zarnit::testing_support::write_bytes;

struct choice_case {
    const char* name;
    display_mode mode;
    bool interlace;
    bool sprite_overlays;
    prg_kind expected;
};

void PrintTo(const choice_case& c, std::ostream* os) {
    *os << c.name;
}

class ChoosePrgKind : public testing::TestWithParam<choice_case> {};

TEST_P(ChoosePrgKind, PicksTheRoutineOfTheMode) {
    const choice_case& c = GetParam();
    EXPECT_EQ(zarnit::choose_prg_kind(c.mode, c.interlace, c.sprite_overlays), c.expected);
}

// In these cases overlays change the routine only in hires; multicolor, mci and fli keep theirs.
// Interlace turns multicolor into mci but leaves fli alone, and asslace without interlace falls
// back to the multicolor routine.
INSTANTIATE_TEST_SUITE_P(
    Modes, ChoosePrgKind,
    testing::Values(
        choice_case{"Hires", display_mode::hires, false, false, prg_kind::hires},
        choice_case{"HiresOverlays", display_mode::hires, false, true, prg_kind::sprite_overlay},
        choice_case{"HiresInterlaceOverlays", display_mode::hires, true, true,
                    prg_kind::sprite_overlay},
        choice_case{"Multicolor", display_mode::multicolor, false, false, prg_kind::multicolor},
        choice_case{"MulticolorOverlays", display_mode::multicolor, false, true,
                    prg_kind::multicolor},
        choice_case{"Mci", display_mode::multicolor, true, false, prg_kind::mci},
        choice_case{"MciOverlays", display_mode::multicolor, true, true, prg_kind::mci},
        choice_case{"Fli", display_mode::fli, false, true, prg_kind::fli},
        choice_case{"FliInterlace", display_mode::fli, true, false, prg_kind::fli},
        choice_case{"Asslace", display_mode::asslace, true, true, prg_kind::asslace},
        choice_case{"AsslaceOneFrame", display_mode::asslace, false, false, prg_kind::multicolor}),
    [](const auto& info) { return std::string(info.param.name); });

// The values are file name, border, first and second background. __BGCOLOR__ and __BGCOLOR1__ both
// take the first background, here 12, while __BGCOLOR2__ takes 15.
TEST(FillPlaceholders, ReplacesEveryOccurrenceOfEachWord) {
    std::string text =
        "!to \"__FILE__.prg\"\n!bin \"__FILE__-v.bin\"\nlda #__BORDERCOLOR__\nlda #__BGCOLOR__\n"
        "lda #__BGCOLOR1__\nlda #__BGCOLOR2__\nlda #__BORDERCOLOR__\n";
    EXPECT_EQ(zarnit::fill_placeholders(text, {"dir/pic.png", 0, 12, 15}),
              "!to \"dir/pic.png.prg\"\n!bin \"dir/pic.png-v.bin\"\nlda #0\nlda #12\n"
              "lda #12\nlda #15\nlda #0\n");
}

// The name itself holds two of the words. Replacing word by word over the whole text would turn
// its __BGCOLOR__ into 2, so inserted text must not be searched again.
TEST(FillPlaceholders, InsertsTheFileNameLiterally) {
    // Matching is exact and case-sensitive, and a file name is never scanned for words.
    EXPECT_EQ(zarnit::fill_placeholders("\"__FILE__\" __file__ __BGCOLOR_ #__BGCOLOR__",
                                        {"a__BGCOLOR__b__FILE__", 1, 2, 3}),
              "\"a__BGCOLOR__b__FILE__\" __file__ __BGCOLOR_ #2");
}

// The name lands inside quoted strings of the source and on the assembler's command line. A quote,
// backslash or control character could change how the source is read, and a leading "-" could pass
// for an option.
TEST(CheckBaseName, RefusesNamesTheAssemblerWouldReadOtherwise) {
    struct refused {
        std::string name;
        std::string message;
    };
    const std::string prefix = "Cannot make the display program of ";
    const std::string middle = ": the assembler cannot take a file name that ";
    // The messages show each control character as "?", which keeps them on one line. The third
    // name also holds quotes, but its newline comes first and is what the message reports.
    const std::vector<refused> cases = {
        {"pic\".png", prefix + "pic\".png" + middle + "holds a double quote"},
        {"dir\\pic.png", prefix + "dir\\pic.png" + middle + "holds a backslash"},
        {"pic\n!to \"x\".png", prefix + "pic?!to \"x\".png" + middle + "holds a control character"},
        {"tab\tpic.png", prefix + "tab?pic.png" + middle + "holds a control character"},
        {"del\x7fpic.png", prefix + "del?pic.png" + middle + "holds a control character"},
        {"-o.png", prefix + "-o.png" + middle + "starts with \"-\""},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { zarnit::check_base_name_for_assembler(c.name); },
                    ThrowsMessage<zarnit::error>(StrEq(c.message)));
    }
    // Spaces, a single quote, ";" and ":" are accepted, and so is a "-" after the first character.
    // The accented name has bytes above 0x7f, which must not count as control characters even
    // where char is signed.
    for (const char* fine :
         {"pic.png", "my pictures/a'b;c:d.png", "caf\xc3\xa9.png", "x-y.gif", "/abs/dir/pic.jpg"}) {
        SCOPED_TRACE(fine);
        EXPECT_NO_THROW(zarnit::check_base_name_for_assembler(fine));
    }
}

/// A hires picture of 1000 cells with a screen RAM of `screen_size` bytes.
zarnit::c64_picture hires_picture(std::size_t screen_size = 1000) {
    zarnit::c64_picture picture;
    // Screen RAM and bitmap get different fill bytes, so the written files can be told apart:
    // "-v.bin" holds the 1s.
    picture.frames[0].screen.assign(screen_size, 1);
    picture.frames[0].bitmap.assign(8000, 2);
    picture.frames[0].background = 6;
    return picture;
}

TEST(ExpectedProgramSize, RunsUpToTheEndOfTheHighestDataBlock) {
    zarnit::c64_picture picture = hires_picture();
    // The bitmap at $6000 ends at $7F40: 2 + $7F40 - $0801 bytes.
    EXPECT_EQ(zarnit::expected_program_size(zarnit::template_for(picture), picture), 30529u);
}

// A stand-in for the assembler: a shell script named like it, in a folder used as tool_dir.
// It records its arguments and its process id, then does what `body` says; `$program` names
// a complete program file that it may copy.
class StandInAssembler : public testing::Test {
protected:
    // Replaces any earlier script. The arguments and the process id are recorded before `body`
    // runs, so they exist even when the body kills the script. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before it is made executable and
    // started.
    void install(const std::string& body) {
        std::string path = tools.file("acme");
        std::ofstream(path) << "#!/bin/sh\n"
                            << "printf '%s\\n' \"$#\" \"$@\" > '" << tools.file("arguments")
                            << "'\necho $$ > '" << tools.file("pid") << "'\n"
                            << "program='" << tools.file("complete.prg") << "'\n"
                            << body << "\n";
        chmod(path.c_str(), 0755);
    }
    // Does one whole run: prepares the program that the script may copy, queues the raw data
    // files, runs the assembler step and commits. When do_generate_prg throws, commit() is never
    // reached.
    void generate(const zarnit::c64_picture& picture = hires_picture()) {
        std::size_t size = zarnit::expected_program_size(zarnit::template_for(picture), picture);
        std::vector<std::uint8_t> program(size, 0);
        // The copy is all zeros except for the load address $0801, low byte first; with the right
        // size this is enough for a run to succeed.
        program[0] = 0x01;
        program[1] = 0x08;
        write_bytes(tools.file("complete.prg"), program);
        zarnit::output_set outputs;
        for (const zarnit::raw_file& file : zarnit::raw_files(picture)) {
            outputs.write(base + file.suffix, file.bytes);
        }
        // Lines are appended to `printed`, which therefore grows over several calls in one test
        // until it is cleared.
        zarnit::do_generate_prg(tool_dir, base, picture, outputs,
                                [&](const std::string& line) { printed += line; });
        outputs.commit();
    }
    std::string command() const { return tool_dir + "acme " + base + ".a"; }
    // The first line is the argument count, then comes one line for each argument. An argument
    // with a newline in it would show up as two lines.
    std::vector<std::string> arguments() const {
        std::ifstream in(tools.file("arguments"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // cp is named by its full path because one test reduces PATH to the script's folder. The
    // single quotes keep the space in the picture's name from splitting it.
    std::string copy_program() const { return "/bin/cp \"$program\" '" + base + ".prg'"; }

    scoped_temp_dir tools;
    scoped_temp_dir pictures;
    // tool_dir and base are built from the two folders above, so they must be declared after them:
    // members are initialised in order of declaration.
    std::string tool_dir = tools.path().string() + "/";
    // The space in the name shows that the source's path reaches the assembler as a single
    // argument.
    std::string base = pictures.file("my pic.png");
    std::string printed;
};

TEST_F(StandInAssembler, CleanExitWritesTheSourceAndPassesItAsTheOneArgument) {
    install(copy_program());
    generate();
    EXPECT_EQ(printed, command() + "\n");
    // "1" is the argument count, so the path with its space was passed whole and nothing else was.
    EXPECT_EQ(arguments(), (std::vector<std::string>{"1", base + ".a"}));
    std::vector<std::uint8_t> source = file_bytes(base + ".a");
    // The 6 is the picture's background; the border and the second background are expected as 0.
    std::string expected = zarnit::fill_placeholders(
        zarnit::Asm6510::get_template(prg_kind::hires).text, {base, 0, 6, 0});
    EXPECT_EQ(std::string(source.begin(), source.end()), expected);
    EXPECT_NE(expected.find("lda #0\n"), std::string::npos);  // border 0 gives "#0"
    EXPECT_EQ(file_bytes(base + ".prg").size(), 30529u);
}

// Runs scripts that fail in different ways over the outputs of an earlier good run, and requires
// the exact message, an unchanged folder and no surviving process each time.
TEST_F(StandInAssembler, FailuresStopWithTheCommandOrTheProgramAndLeaveNothing) {
    struct outcome {
        std::string body;
        std::string message;
    };
    // The last two bodies do write a program. One cuts it at 16384 bytes. The other puts "xx" in
    // place of the first two bytes and copies the rest from byte 3 on, so the size is right and
    // only the load address is wrong.
    const std::vector<outcome> outcomes = {
        {"exit 3", "Command " + command() + " exited with code 3"},
        {"kill -KILL $$", "Command " + command() + " killed by signal 9"},
        {"kill -TERM $$", "Command " + command() + " killed by signal 15"},
        {"kill -STOP $$", "Command " + command() + " stopped by signal 19"},
        // The assembler reports success for a write that failed on a full disk.
        {"exit 0", base + ".prg: the assembler wrote no program file"},
        {"head -c 16384 \"$program\" > '" + base + ".prg'",
         base + ".prg: the assembler wrote 16384 bytes, not the 30529 bytes of the complete "
                "program"},
        {"printf 'xx' > '" + base + ".prg'; tail -c +3 \"$program\" >> '" + base + ".prg'",
         base + ".prg: the program does not start at $0801"},
    };
    // An earlier run's outputs, which every failed run must leave as they are.
    install(copy_program());
    zarnit::c64_picture earlier = hires_picture();
    // Differs from the 6 of the failing runs, so a source file overwritten by one of them would
    // show in the comparison.
    earlier.frames[0].background = 3;
    generate(earlier);
    // Maps each path to its contents, so one comparison finds files that were added, removed or
    // changed.
    std::map<std::string, std::vector<std::uint8_t>> before;
    for (const auto& entry : std::filesystem::directory_iterator(pictures.path())) {
        before[entry.path().string()] = file_bytes(entry.path().string());
    }
    // Two raw data files, the source and the program.
    ASSERT_EQ(before.size(), 4u);
    for (const outcome& o : outcomes) {
        SCOPED_TRACE(o.body);
        install(o.body);
        EXPECT_THAT([&] { generate(); }, ThrowsMessage<zarnit::error>(StrEq(o.message)));
        // Nothing of the run stays; a stopped assembler is not left behind.
        std::map<std::string, std::vector<std::uint8_t>> after;
        for (const auto& entry : std::filesystem::directory_iterator(pictures.path())) {
            after[entry.path().string()] = file_bytes(entry.path().string());
        }
        EXPECT_EQ(after, before);
        std::ifstream pid_file(tools.file("pid"));
        pid_t pid = 0;
        pid_file >> pid;
        // The id stays 0 if the file is missing or unreadable, and kill(0, 0) would address the
        // test's own process group and succeed.
        ASSERT_GT(pid, 0);
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH requires that
        // it has ended and been waited for, since a zombie would still be found. The stopped
        // script must therefore have been killed and reaped too.
        EXPECT_EQ(kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST_F(StandInAssembler, AMissingAssemblerSaysSo) {
    EXPECT_THAT([&] { generate(); },
                ThrowsMessage<zarnit::error>(StrEq("acme not found; install it")));
    printed.clear();

    // With an empty tool_dir the assembler is looked up on the search path.
    const char* saved = std::getenv("PATH");
    std::string saved_path = saved ? saved : "";
    // With the fixture's folder as the whole search path, an assembler installed on the machine
    // cannot be found.
    setenv("PATH", tools.path().c_str(), 1);
    tool_dir = "";
    EXPECT_THAT([&] { generate(); },
                ThrowsMessage<zarnit::error>(StrEq("acme not found; install it")));
    install(copy_program());
    EXPECT_NO_THROW(generate());
    // The command appears twice because it is printed before the start is tried, so the failed
    // attempt left its line as well.
    EXPECT_EQ(printed, "acme " + base + ".a\n" + "acme " + base + ".a\n");
    setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(StandInAssembler, DataLargerThanItsRoomStopsBeforeTheSourceIsWritten) {
    install(copy_program());
    // This run commits its files, which the checks at the end of the test rely on.
    EXPECT_NO_THROW(generate(hires_picture(4096)));  // screen RAM $5000-$5FFF: full, but fits

    // One byte more would reach $6000, where the bitmap starts.
    EXPECT_THAT([&] { generate(hires_picture(4097)); },
                ThrowsMessage<zarnit::error>(StrEq(
                    base + "-v.bin: 4097 bytes do not fit in the display program, which has room "
                           "for 4096 bytes from $5000 to $5FFF")));

    // Asslace: the frame's screen RAM ends where the sprite shape starts, at $4400.
    zarnit::c64_picture asslace;
    asslace.mode = display_mode::asslace;
    asslace.interlace = true;
    // The room from $4000 up to $4400 is 1024 bytes, so 1040 is 16 too many. The other blocks have
    // 1000 bytes each, which leaves this one as the cause of the message.
    asslace.frames[0].screen.assign(1040, 0);
    asslace.frames[0].bitmap.assign(1000, 0);
    asslace.frames[1].screen.assign(1000, 0);
    asslace.frames[1].bitmap.assign(1000, 0);
    asslace.color_ram.assign(1000, 0);
    EXPECT_THAT([&] { generate(asslace); },
                ThrowsMessage<zarnit::error>(
                    StrEq(base + "1-v.bin: 1040 bytes do not fit in the display program, which has "
                                 "room for 1024 bytes from $4000 to $43FF")));
    // The earlier run's files stay as they were.
    EXPECT_EQ(file_bytes(base + "-v.bin"), std::vector<std::uint8_t>(4096, 1));
    // generate() had already queued this file when the size check threw; it is absent because the
    // set was not committed.
    EXPECT_FALSE(file_exists(base + "1-v.bin"));
}

TEST_F(StandInAssembler, UnsafeFileNameStopsBeforeTheSourceIsWritten) {
    install(copy_program());
    base = pictures.file("pic\".png");
    EXPECT_THROW(generate(), zarnit::error);
    EXPECT_FALSE(file_exists(base + ".a"));
    // The script writes this file as its first step, so its absence shows that the assembler was
    // never started.
    EXPECT_FALSE(file_exists(tools.file("arguments")));
}

}  // namespace
