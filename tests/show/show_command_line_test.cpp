/*
 * Checks how the command line of zarnit-show becomes options, and which message each bad command
 * line gives. The tests go through one helper that adds the program name and calls
 * parse_show_options. No picture has to exist, since the file names are only compared as text.
 */
#include "show/show_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

show_options parse(std::vector<const char*> args) {
    // Parsing expects the program name in the first place, as main gets it, so the tests list only
    // what follows it.
    args.insert(args.begin(), "zarnit-show");
    return parse_show_options(static_cast<int>(args.size()), args.data());
}

TEST(ParseShowOptions, AModeOptionChoosesTheModeOfThePicturesAfterIt) {
    // Covers several rules at once: pictures before any mode option are hires, --seconds between
    // two pictures leaves the mode alone, "--" makes "-d.png" a picture, and the last argument is
    // the output file, whose ending may be in capitals.
    show_options options =
        parse({"a.png", "-mc", "b.png", "--seconds", "3", "-h", "c.png", "--", "-d.png", "s.PRG"});
    ASSERT_EQ(options.pictures.size(), 4u);
    const fit_mode modes[] = {fit_mode::hires, fit_mode::multicolor, fit_mode::hires,
                              fit_mode::hires};
    const char* paths[] = {"a.png", "b.png", "c.png", "-d.png"};
    show_options others = parse({"-fli", "a.png", "-mci", "b.png", "-ass", "c.png", "s.prg"});
    ASSERT_EQ(others.pictures.size(), 3u);
    EXPECT_EQ(others.pictures[0].mode, fit_mode::fli);
    EXPECT_EQ(others.pictures[1].mode, fit_mode::mci);
    EXPECT_EQ(others.pictures[2].mode, fit_mode::asslace);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(options.pictures[i].mode, modes[i]) << i;
        EXPECT_EQ(options.pictures[i].path, paths[i]) << i;
    }
    EXPECT_EQ(options.output_path, "s.PRG");
    EXPECT_EQ(options.seconds, 3);
    EXPECT_EQ(options.song, 0);
}

TEST(ParseShowOptions, RefusesBadCommandLines) {
    struct bad_case {
        std::vector<const char*> args;
        const char* message;
    };
    // The limits of --seconds are part of the message, so 601 is the first value above the range.
    const bad_case cases[] = {
        {{"out.prg"}, "expected at least one picture and the output file; see --help"},
        {{"-e", "a.png", "out.prg"},
         "option -e: a show holds -h, -mc, -fli, -mci and -ass pictures only"},
        {{"-mc", "-e2", "a.png", "out.prg"},
         "option -e2: a show holds -h, -mc, -fli, -mci and -ass pictures only"},
        {{"--seconds", "1.5", "a.png", "out.prg"},
         "option --seconds expects a whole number from 1 to 600"},
        {{"--seconds", "601", "a.png", "out.prg"},
         "option --seconds expects a whole number from 1 to 600"},
        {{"--song", "2", "a.png", "out.prg"}, "option --song needs --music"},
        {{"--music"}, "option --music needs an argument"},
        {{"--dither", "none", "a.png", "out.prg"}, "unknown option '--dither'"},
        {{"a.png", "out.png"}, "out.png: the show is written to a .prg or .d64 file"},
    };
    for (const bad_case& c : cases) {
        try {
            parse(c.args);
            ADD_FAILURE() << c.message;
        } catch (const error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace zarnit
