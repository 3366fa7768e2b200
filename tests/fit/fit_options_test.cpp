/*
 * Checks how a command line becomes a fit_options value, by calling the parser directly with no
 * program run and no file opened. The tests build argument lists, pass them through one helper and
 * compare either the resulting fields or the exact text of the error thrown. They cover how mode
 * options combine, option values and defaults, the largest sizes accepted, and command lines that
 * must be refused. The last two belong together: sizes accepted in one sit just below those
 * refused in the other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "common/error.h"
#include "fit/fit_command_line.h"

namespace zarnit {
namespace {

// Puts the program name in front, where argv[0] belongs, so that the parser sees a normal argument
// list. The vector is taken by value, which leaves the caller's list unchanged.
fit_options parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zarnit-fit");
    return parse_fit_options(static_cast<int>(args.size()), args.data());
}

struct mode_case {
    std::vector<const char*> args;
    fit_mode mode;
    bool halve_width;
};

// Among the plain modes the later option wins: -mci then -h gives hires. The ESCOS options instead
// combine with the others in either order, and -fli beside -e2 counts as multicolor. Once -e has
// asked for halving, a later -e2 does not undo it.
TEST(ParseFitOptions, ModeOptionsFollowZarnitsRules) {
    const mode_case cases[] = {
        {{}, fit_mode::hires, false},
        {{"-mc"}, fit_mode::multicolor, false},
        {{"-fli"}, fit_mode::fli, false},
        {{"-mci"}, fit_mode::mci, false},
        {{"-ass"}, fit_mode::asslace, false},
        {{"-mci", "-h"}, fit_mode::hires, false},
        {{"-e"}, fit_mode::escos_hires, true},
        {{"-e2"}, fit_mode::escos_hires, false},
        {{"-e2", "-mc"}, fit_mode::escos_multicolor, false},
        {{"-mc", "-e"}, fit_mode::escos_multicolor, true},
        {{"-e", "-e2"}, fit_mode::escos_hires, true},
        {{"-e2", "-fli"}, fit_mode::escos_multicolor, false},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        // The two file names are needed in each case, as the parser refuses a command line without
        // them.
        args.push_back("in.jpg");
        args.push_back("out.png");
        fit_options options = parse(args);
        // The message is built from the expected mode because the first case has no arguments to
        // print.
        EXPECT_EQ(options.mode, c.mode) << zarnit_mode_options(c.mode, c.halve_width);
        EXPECT_EQ(options.halve_width, c.halve_width);
    }
}

TEST(ParseFitOptions, ReadsEveryOptionWithItsValue) {
    // The value -0.25 starts with a dash, yet must be read as the argument of --brightness and not
    // as an option.
    fit_options options =
        parse({"--fill", "--letterbox",  "6",     "--dither",   "bayer8", "--calm",
               "high",   "--brightness", "-0.25", "--contrast", "1.5",    "--saturation",
               "0",      "--gamma",      "2.2",   "--size",     "160x96", "--report",
               "r.json", "a.png",        "b.png"});
    EXPECT_EQ(options.scale, scale_kind::fill);
    EXPECT_EQ(options.letterbox_color, 6);
    EXPECT_EQ(options.dither, dither_kind::bayer8);
    EXPECT_EQ(options.calm, calm_level::high);
    EXPECT_DOUBLE_EQ(options.tone.brightness, -0.25);
    EXPECT_DOUBLE_EQ(options.tone.contrast, 1.5);
    EXPECT_DOUBLE_EQ(options.tone.saturation, 0.0);
    EXPECT_DOUBLE_EQ(options.tone.gamma, 2.2);
    EXPECT_EQ(options.width, 160);
    EXPECT_EQ(options.height, 96);
    EXPECT_EQ(options.report_path, "r.json");
    EXPECT_EQ(options.input_path, "a.png");
    EXPECT_EQ(options.output_paths, std::vector<std::string>{"b.png"});
    // Short command lines check the defaults: fit scaling, Floyd-Steinberg dither and medium calm.
    // The first file name is the input and the rest are outputs, even with an option such as -mc
    // between them.
    EXPECT_EQ(parse({"--stretch", "a", "b"}).scale, scale_kind::stretch);
    EXPECT_EQ(parse({"a", "b"}).scale, scale_kind::fit);
    EXPECT_EQ(parse({"a", "b.kla", "-mc", "c.png"}).output_paths,
              (std::vector<std::string>{"b.kla", "c.png"}));
    EXPECT_EQ(parse({"a", "b"}).dither, dither_kind::floyd_steinberg);
    EXPECT_EQ(parse({"a", "b"}).calm, calm_level::medium);
    // Asking for help or the version lifts the usual demands: neither the missing output file nor
    // the unknown -x after --version raises an error.
    EXPECT_TRUE(parse({"a", "--help"}).show_help);
    EXPECT_TRUE(parse({"a", "--version", "-x"}).show_version);
    // After "--" every argument is a file name, even one that looks like an option.
    fit_options ended = parse({"-mc", "--", "-in.png", "--help", "-h"});
    EXPECT_EQ(ended.mode, fit_mode::multicolor);
    EXPECT_EQ(ended.input_path, "-in.png");
    EXPECT_EQ(ended.output_paths, (std::vector<std::string>{"--help", "-h"}));
}

TEST(ParseFitOptions, TakesTheLargestSizeOfEachMode) {
    struct size_case {
        std::vector<const char*> args;
        int width;
        int height;
    };
    // The limit is on the pixel count as well as on each side. Hires at 4096 x 2048 has exactly
    // 8388608 pixels, while multicolor may fill 4096 x 4096. For -e2, 4080 x 2037 is 8310960
    // pixels; 21 rows more would make 8396640, over the limit.
    const size_case cases[] = {
        {{"-mc", "--size", "4096x4096"}, 4096, 4096},
        {{"-fli", "--size", "4096x4096"}, 4096, 4096},
        {{"-e", "-mc", "--size", "4080x4095"}, 4080, 4095},
        {{"-h", "--size", "4096x2048"}, 4096, 2048},
        {{"-ass", "--size", "2048x4096"}, 2048, 4096},
        {{"-e2", "--size", "4080x2037"}, 4080, 2037},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.push_back("in.jpg");
        args.push_back("out.png");
        fit_options options = parse(args);
        // Printing args[0] relies on each case here having at least one option.
        EXPECT_EQ(options.width, c.width) << c.args[0];
        EXPECT_EQ(options.height, c.height) << c.args[0];
    }
}

TEST(ParseFitOptions, RefusesBadCommandLinesWithAMessage) {
    // Unlike in the tests above, args holds the whole command line, because missing file names and
    // the place of an option are among the things tested.
    struct bad_case {
        std::vector<const char*> args;
        const char* message;
    };
    // Number errors come in two kinds. Text that is no finite number, such as x, nan or inf, is
    // reported as not a number; a finite value outside the range, such as 1e10, gets the message
    // that states the range. A size is split at the x first, so 0x8 means width 0 and height 8,
    // not a hexadecimal number. The --compare case has 2048 x 2056 = 4210688 pixels, which -mc
    // alone would allow.
    const bad_case cases[] = {
        {{"a.png"}, "expected an input picture and at least one output file; see --help"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"a", "b", "--dither"}, "option --dither needs an argument"},
        {{"--dither", "random", "a", "b"},
         "unknown dither 'random'; use none, bayer2, bayer4, bayer8, floyd-steinberg or atkinson"},
        {{"--calm", "loud", "a", "b"}, "unknown calm 'loud'; use off, low, medium or high"},
        {{"--letterbox", "16", "a", "b"}, "option --letterbox expects a colour index 0-15"},
        {{"--gamma", "x", "a", "b"}, "option --gamma expects a number, not 'x'"},
        {{"--brightness", "2", "a", "b"}, "option --brightness expects a number from -1 to 1"},
        {{"--size", "320", "a", "b"}, "option --size expects WIDTHxHEIGHT, not '320'"},
        {{"--size", "0x8", "a", "b"}, "option --size expects a width and height from 1 to 4096"},
        // Values far outside int's range are refused before any conversion to int.
        {{"--letterbox", "1e10", "a", "b"}, "option --letterbox expects a colour index 0-15"},
        {{"--letterbox", "-1e300", "a", "b"}, "option --letterbox expects a colour index 0-15"},
        {{"--letterbox", "2.5", "a", "b"}, "option --letterbox expects a colour index 0-15"},
        {{"--letterbox", "nan", "a", "b"}, "option --letterbox expects a number, not 'nan'"},
        {{"--letterbox", "inf", "a", "b"}, "option --letterbox expects a number, not 'inf'"},
        {{"--size", "1e10x200", "a", "b"},
         "option --size expects a width and height from 1 to 4096"},
        {{"--size", "320x-1e300", "a", "b"},
         "option --size expects a width and height from 1 to 4096"},
        {{"--size", "nanx200", "a", "b"}, "option --size expects a number, not 'nan'"},
        {{"-mci", "-e", "a", "b"}, "-e and -e2 do not combine with -mci or -ass"},
        // Where zarnit reads every pixel the fit takes half as many as in the modes of
        // double-width pixels.
        {{"--size", "4096x2056", "a", "b"},
         "option --size: the -h mode takes at most 8388608 pixels (such as 4096 x 2048)"},
        {{"-mci", "--size", "2056x4096", "a", "b"},
         "option --size: the -mci mode takes at most 8388608 pixels (such as 4096 x 2048)"},
        {{"-e", "--size", "4080x2058", "a", "b"},
         "option --size: the -e mode takes at most 8388608 pixels (such as 4096 x 2048)"},
        // --compare fits hires too, and keeps every mode's panel.
        {{"-mc", "--size", "2048x2056", "--compare", "c.png", "a", "b"},
         "option --compare: at most 4194304 pixels (such as 2048 x 2048), as it fits the picture "
         "in every mode"},
    };
    for (const auto& c : cases) {
        // The call is wrapped in a lambda so that the matcher can run it and catch the exception.
        // The case fails if nothing is thrown, if the type is not error, or if the message differs
        // by one character.
        EXPECT_THAT([&] { parse(c.args); },
                    testing::ThrowsMessage<error>(testing::StrEq(c.message)));
    }
}

}  // namespace
}  // namespace zarnit
