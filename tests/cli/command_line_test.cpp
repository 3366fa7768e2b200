/*
 * Checks how the command line becomes settings, and the two smaller parsers for integers and for
 * the directory of the program. Most cases pass their options through command(), which supplies
 * the program name, and parse_settings() takes the settings out of a parse that must end in a
 * conversion. Parsing runs from left to right and ends at the first help, version or error, so the
 * order of the arguments in a case matters. A colour outside 0 to 15 is thrown as an error, while
 * the other mistakes come back as an outcome with a message.
 */
#include "cli/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

// Puts the program name in front, where the parser expects it: messages start with it and tool_dir
// is derived from it. The list is taken by value, so the caller's copy stays as it was.
std::vector<std::string> command(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zarnit");
    return arguments;
}

// A fatal ASSERT cannot be used in a function that returns a value. After an unexpected outcome
// the test is marked as failed, the parser's message is shown, and the settings are returned all
// the same.
settings parse_settings(const std::vector<std::string>& arguments) {
    parse_result result = parse_command_line(command(arguments));
    EXPECT_EQ(result.outcome, parse_outcome::convert) << result.message;
    return result.run;
}

TEST(ParseCommandLine, DefaultsWithoutOptions) {
    settings run = parse_settings({});
    EXPECT_EQ(run.mode, display_mode::hires);
    EXPECT_FALSE(run.escos || run.halve_width || run.interlace || run.sprite_overlays ||
                 run.unique_chars || run.debug || run.generate_prg);
    EXPECT_EQ(run.custom_height, 0);
    EXPECT_EQ(run.bg_color, no_color);
    EXPECT_EQ(run.border_color, 0);
    EXPECT_TRUE(run.files.empty());
    // The program name "zarnit" has no directory part.
    EXPECT_EQ(run.tool_dir, "");
}

// One row of the mode table. The name also becomes part of the test name, so it must be unique and
// consist of letters, digits and underscores.
struct mode_case {
    const char* name;
    std::vector<std::string> arguments;
    display_mode mode;
    bool interlace;
};

// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const mode_case& c, std::ostream* os) {
    *os << c.name;
}

class ModeOptions : public testing::TestWithParam<mode_case> {};

// The mode is overwritten by each mode option, but interlace is only ever switched on, by -mci and
// -ass. So -mci -h ends as hires with interlace still set.
TEST_P(ModeOptions, LastModeWinsAndInterlaceStaysSet) {
    settings run = parse_settings(GetParam().arguments);
    EXPECT_EQ(run.mode, GetParam().mode);
    EXPECT_EQ(run.interlace, GetParam().interlace);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ModeOptions,
    testing::Values(mode_case{"Hires", {"-h"}, display_mode::hires, false},
                    mode_case{"Multicolor", {"-mc"}, display_mode::multicolor, false},
                    mode_case{"Asslace", {"-ass"}, display_mode::asslace, true},
                    mode_case{"Fli", {"-fli"}, display_mode::fli, false},
                    mode_case{"Mci", {"-mci"}, display_mode::multicolor, true},
                    mode_case{"MciThenHires", {"-mci", "-h"}, display_mode::hires, true},
                    mode_case{"McThenMci", {"-mc", "-mci"}, display_mode::multicolor, true},
                    mode_case{"MciThenMc", {"-mci", "-mc"}, display_mode::multicolor, true},
                    mode_case{"AsslaceThenFli", {"-ass", "-fli"}, display_mode::fli, true},
                    mode_case{"FliThenMc", {"-fli", "-mc"}, display_mode::multicolor, false}),
    [](const auto& info) { return std::string(info.param.name); });

// -e sets both flags and -e2 only escos. As -e2 does not clear halve_width, both orders of the
// pair give the same settings.
TEST(ParseCommandLine, EscosOptionsOnlyEverSetTheirFlags) {
    for (const auto& arguments : {std::vector<std::string>{"-e", "-e2"}, {"-e2", "-e"}}) {
        SCOPED_TRACE(arguments[0]);
        settings run = parse_settings(arguments);
        EXPECT_TRUE(run.escos);
        EXPECT_TRUE(run.halve_width);
    }
    settings only_e2 = parse_settings({"-e2"});
    EXPECT_TRUE(only_e2.escos);
    EXPECT_FALSE(only_e2.halve_width);
}

TEST(ParseCommandLine, FlagsAndValuesApplyWhereverTheyStand) {
    // A repeated option keeps its last value: -y ends at -8 and -bg at 0x0f, which is 15. The -8
    // is taken as the value of -y although it starts with a dash, and file names keep their order
    // among the options.
    settings run = parse_settings({"a.png", "-s", "-u", "b.gif", "-d", "-p", "-y", "16", "-y", "-8",
                                   "-bg", "3", "-bg", "0x0f", "-border", "0", "c.jpg"});
    EXPECT_TRUE(run.sprite_overlays && run.unique_chars && run.debug && run.generate_prg);
    EXPECT_EQ(run.custom_height, -8);
    EXPECT_EQ(run.bg_color, 15);
    EXPECT_EQ(run.border_color, 0);
    EXPECT_EQ(run.files, (std::vector<std::string>{"a.png", "b.gif", "c.jpg"}));
}

// 0 is the default that stands for no custom height, so the settings do not show whether -y 0 was
// given.
TEST(ParseCommandLine, HeightZeroIsTheSameAsNoHeight) {
    EXPECT_EQ(parse_settings({"-y", "0"}).custom_height, parse_settings({}).custom_height);
}

TEST(ParseCommandLine, ColourRangeEdgesAreAccepted) {
    EXPECT_EQ(parse_settings({"-bg", "0"}).bg_color, 0);
    EXPECT_EQ(parse_settings({"-bg", "15"}).bg_color, 15);
    EXPECT_EQ(parse_settings({"-border", "15"}).border_color, 15);
}

TEST(ParseCommandLine, ColourOutOfRangeStopsTheParse) {
    // The colour is checked as soon as it is read, so the error comes before the later -help can
    // end the parse. ThrowsMessage calls the lambda itself, hence the parse is wrapped instead of
    // run here.
    auto bad_background = [] { parse_command_line(command({"-bg", "16", "-help"})); };
    EXPECT_THAT(bad_background, testing::ThrowsMessage<error>(testing::StrEq(
                                    "option `-bg' takes a colour index from 0 to 15, not 16")));
    auto bad_border = [] { parse_command_line(command({"a.png", "-border", "-1"})); };
    EXPECT_THAT(bad_border, testing::ThrowsMessage<error>(testing::StrEq(
                                "option `-border' takes a colour index from 0 to 15, not -1")));
}

// One command line that ends the parse early. The message is compared as a whole, with its
// newline, and is empty for help and version.
struct stop_case {
    const char* name;
    std::vector<std::string> arguments;
    parse_outcome outcome;
    const char* message;
};

void PrintTo(const stop_case& c, std::ostream* os) {
    *os << c.name;
}

class ParserStops : public testing::TestWithParam<stop_case> {};

TEST_P(ParserStops, AtTheFirstHelpOrError) {
    parse_result result = parse_command_line(command(GetParam().arguments));
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.message, GetParam().message);
}

constexpr parse_outcome listing = parse_outcome::print_option_listing;
constexpr parse_outcome version = parse_outcome::print_version;
constexpr parse_outcome failed = parse_outcome::parser_error;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParserStops,
    testing::Values(
        stop_case{"Help", {"-mc", "a.png", "-help", "b.png"}, listing, ""},
        stop_case{"DoubleDashHelp", {"--help"}, listing, ""},
        stop_case{"HelpBeforeAnError", {"-help", "-x"}, listing, ""},
        stop_case{"HelpBeforeBadColour", {"--help", "-bg", "16"}, listing, ""},
        stop_case{"Version", {"-mc", "a.png", "--version", "-x"}, version, ""},
        stop_case{"HelpBeforeVersion", {"-help", "--version"}, listing, ""},
        stop_case{"VersionBeforeHelp", {"--version", "-help"}, version, ""},
        stop_case{"ErrorBeforeVersion", {"-x", "--version"}, failed,
                  "zarnit: unknown option `-x'.\n"},
        stop_case{"SingleDashVersion", {"-version"}, failed,
                  "zarnit: unknown option `-version'.\n"},
        stop_case{"ValueTakesVersion", {"-y", "--version"}, failed,
                  "zarnit: wrong argument `--version'; option `-y' expects an integer.\n"},
        stop_case{"UnknownOption", {"a.png", "-x"}, failed, "zarnit: unknown option `-x'.\n"},
        stop_case{"ErrorBeforeHelp", {"-x", "-help"}, failed, "zarnit: unknown option `-x'.\n"},
        stop_case{"NoAbbreviation", {"-bord", "1"}, failed, "zarnit: unknown option `-bord'.\n"},
        stop_case{"NoSharedFlags", {"-hd"}, failed, "zarnit: unknown option `-hd'.\n"},
        stop_case{"NoJoinedValue", {"-y8"}, failed, "zarnit: unknown option `-y8'.\n"},
        stop_case{"LoneDash", {"-"}, failed, "zarnit: unknown option `-'.\n"},
        stop_case{"DashFileName", {"-picture.png"}, failed,
                  "zarnit: unknown option `-picture.png'.\n"},
        stop_case{"MissingValue", {"a.png", "-bg"}, failed,
                  "zarnit: option `-bg' needs an argument.\n"},
        stop_case{"WrongValue", {"-y", "eight"}, failed,
                  "zarnit: wrong argument `eight'; option `-y' expects an integer.\n"},
        stop_case{"ValueTakesAnOptionLookalike", {"-border", "-help"}, failed,
                  "zarnit: wrong argument `-help'; option `-border' expects an integer.\n"},
        stop_case{"ValueTooBigForAnInt", {"-bg", "4294967296"}, failed,
                  "zarnit: wrong argument `4294967296'; option `-bg' expects an integer.\n"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ParseCommandLine, MessagesNameTheInvocationPath) {
    // The message repeats the program path as it was typed, and tool_dir is filled in even though
    // the parse fails.
    parse_result result = parse_command_line({"./bin/zarnit", "-q"});
    EXPECT_EQ(result.message, "./bin/zarnit: unknown option `-q'.\n");
    EXPECT_EQ(result.run.tool_dir, "./bin/");
}

TEST(ParseInteger, AcceptsEveryForm) {
    // The sign stands before the base prefix, so -0x10 is -16. The limits apply to the signed
    // value: -0x80000000 is INT_MIN, although 0x80000000 without the sign is too big. Leading
    // zeros may go beyond 32 digits, since the value counts and not the length.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"15", 15},
        {"007", 7},
        {"-8", -8},
        {"-0", 0},
        {"0x0f", 15},
        {"0xFF", 255},
        {"0o17", 15},
        {"0b1010", 10},
        {"-0x10", -16},
        {"-0b1", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0x7fffffff", INT_MAX},
        {"-0x80000000", INT_MIN},
        {"0b00000000000000000000000000000000000000001", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Compared as an optional, so a rejected text cannot pass for the value 0.
        EXPECT_EQ(parse_integer(c.text), std::optional<int>(c.value));
    }
}

// The whole text has to be one number: no blanks, plus sign, second sign, capital prefix or digit
// foreign to the base. Values out of range are rejected rather than clamped or wrapped, so
// 0xffffffff does not become -1.
TEST(ParseInteger, RejectsEverythingElse) {
    // clang-format off
    for (const char* text :
         {"", "-", "+5", " 5", "5 ", "1.5", "1e3", "abc", "0x", "-0x", "0o", "0b", "0x1g", "0o8",
          "0b2", "0X10", "0B1", "--5", "-+5", "0x-5", "2147483648", "-2147483649", "0x80000000",
          "0xffffffff", "-0x80000001", "99999999999999999999999999"}) {
        // clang-format on
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_integer(text), std::nullopt);
    }
}

// Slash, backslash and | all count as separators, and the last of any kind ends the directory:
// d/e|zarnit gives d/e|. The separator is kept, so a file name can be appended directly; without
// one the result is empty.
TEST(ToolDir, IsTheLongestPrefixEndingWithASeparator) {
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"/opt/c64/zarnit", "/opt/c64/"},
        {"zarnit", ""},
        {"", ""},
        {"bin/zarnit", "bin/"},
        {"C:\\c64\\zarnit.exe", "C:\\c64\\"},
        {"a|b/c\\zarnit", "a|b/c\\"},
        {"d/e|zarnit", "d/e|"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tool_dir_of(c.path), c.dir);
    }
}

}  // namespace
}  // namespace zarnit
