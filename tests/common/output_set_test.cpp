/*
 * Checks outputs that appear together or not at all. Content goes in through write or open, and
 * expect announces a file that another program will make; the targets stay untouched until place
 * or commit. After place the new files can be read under their final names, yet roll_back can
 * still restore the old ones, until commit drops them. Leaving the scope without a commit also
 * leaves the folder as it was. The tests compare whole folder listings, so a forgotten temporary
 * file fails them too.
 */
#include "common/output_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;
using bytes = std::vector<std::uint8_t>;

/// Every file of the folder with its content.
std::map<std::string, bytes> folder_contents(const scoped_temp_dir& dir) {
    std::map<std::string, bytes> contents;
    // The iteration does not enter subfolders. Folders and links to devices are listed with empty
    // content, while a link to a regular file shows the content of its target.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        contents[entry.path().filename().string()] =
            entry.is_regular_file() ? file_bytes(entry.path().string()) : bytes{};
    }
    return contents;
}

TEST(OutputSet, CommitPutsEveryFileInPlace) {
    scoped_temp_dir dir;
    write_bytes(dir.file("a.bin"), {1, 2, 3});
    {
        // The inner scope destroys the set before the folder is listed, so whatever its destructor
        // does is part of the check.
        output_set outputs;
        outputs.write(dir.file("a.bin"), bytes{9});
        outputs.open(dir.file("b.bin")).write_text("text");
        // Nothing is in place before the commit.
        EXPECT_EQ(file_bytes(dir.file("a.bin")), (bytes{1, 2, 3}));
        EXPECT_FALSE(file_exists(dir.file("b.bin")));
        outputs.commit();
    }
    EXPECT_EQ(folder_contents(dir),
              (std::map<std::string, bytes>{{"a.bin", {9}}, {"b.bin", {'t', 'e', 'x', 't'}}}));
}

TEST(OutputSet, WithoutCommitEverythingStaysAsItWas) {
    scoped_temp_dir dir;
    write_bytes(dir.file("a.bin"), {1, 2, 3});
    {
        output_set outputs;
        // The parentheses ask for 10000 bytes of value 7; braces would mean a list of two
        // elements.
        outputs.write(dir.file("a.bin"), bytes(10000, 7));
        outputs.write(dir.file("b.bin"), bytes{5});
    }
    EXPECT_EQ(folder_contents(dir), (std::map<std::string, bytes>{{"a.bin", {1, 2, 3}}}));
}

TEST(OutputSet, RollBackAfterPlacePutsTheReplacedFilesBack) {
    scoped_temp_dir dir;
    write_bytes(dir.file("a.bin"), {1});
    write_bytes(dir.file("a.prg"), {2});
    output_set outputs;
    outputs.write(dir.file("a.bin"), bytes{3});
    outputs.write(dir.file("new.bin"), bytes{4});
    // No content is given for this file; place only has to move the old one out of the way.
    outputs.expect(dir.file("a.prg"));
    outputs.place();
    // In place for another program to read; the expected file's name is free for it.
    EXPECT_EQ(file_bytes(dir.file("a.bin")), bytes{3});
    EXPECT_EQ(file_bytes(dir.file("new.bin")), bytes{4});
    EXPECT_FALSE(file_exists(dir.file("a.prg")));
    // Plays the part of the other program, which writes the announced file between place and the
    // final decision.
    write_bytes(dir.file("a.prg"), {5, 5});
    outputs.roll_back();
    // The old a.prg returns over the bytes written since, and new.bin, which had no earlier
    // version, disappears.
    EXPECT_EQ(folder_contents(dir), (std::map<std::string, bytes>{{"a.bin", {1}}, {"a.prg", {2}}}));
}

TEST(OutputSet, CommitAfterPlaceDropsTheReplacedFiles) {
    scoped_temp_dir dir;
    write_bytes(dir.file("a.prg"), {2});
    {
        output_set outputs;
        outputs.expect(dir.file("a.prg"));
        outputs.place();
        write_bytes(dir.file("a.prg"), {5, 5});
        // The file written after place is kept and the old {2} is dropped, not put back.
        outputs.commit();
    }
    EXPECT_EQ(folder_contents(dir), (std::map<std::string, bytes>{{"a.prg", {5, 5}}}));
}

TEST(OutputSet, AFailedOpenLeavesNothingBehind) {
    scoped_temp_dir dir;
    write_bytes(dir.file("a.bin"), {1});
    // A folder under the output's name makes the second write fail when the first output is
    // already prepared.
    std::filesystem::create_directory(dir.file("b.bin"));
    output_set outputs;
    outputs.write(dir.file("a.bin"), bytes{2});
    EXPECT_THAT(
        [&] { outputs.write(dir.file("b.bin"), bytes{3}); },
        testing::ThrowsMessage<error>(testing::StrEq(dir.file("b.bin") + ": Is a directory")));
    outputs.roll_back();
    // The folder b.bin is still there, listed with empty content, and a.bin keeps its old byte.
    EXPECT_EQ(folder_contents(dir), (std::map<std::string, bytes>{{"a.bin", {1}}, {"b.bin", {}}}));
}

TEST(OutputSet, ALinkStaysAndItsFileIsReplacedWithItsPermissions) {
    scoped_temp_dir dir;
    std::filesystem::create_directory(dir.file("real"));
    write_bytes(dir.file("real/a.bin"), {1});
    ::chmod(dir.file("real/a.bin").c_str(), 0640);
    std::filesystem::create_symlink("real/a.bin", dir.file("a.bin"));
    // A link that leads nowhere yet is written through in the same way.
    std::filesystem::create_symlink("real/new.bin", dir.file("dangling.bin"));
    {
        output_set outputs;
        outputs.write(dir.file("a.bin"), bytes{2});
        outputs.write(dir.file("dangling.bin"), bytes{3});
        outputs.commit();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("a.bin")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.bin")));
    EXPECT_EQ(file_bytes(dir.file("real/a.bin")), bytes{2});
    EXPECT_EQ(file_bytes(dir.file("real/new.bin")), bytes{3});
    // Exactly a.bin and new.bin: no temporary file may stay in the folder the links lead to, which
    // the listing of the outer folder would not show.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("real")),
                            std::filesystem::directory_iterator()),
              2);
    struct stat status;
    ASSERT_EQ(::stat(dir.file("real/a.bin").c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits, which must pass from the
    // replaced file to the new one.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(OutputSet, RefusesWhatCannotBeWrittenBeforeAnyWriting) {
    scoped_temp_dir dir;
    write_bytes(dir.file("locked.bin"), {1});
    ::chmod(dir.file("locked.bin").c_str(), 0444);
    std::vector<std::pair<std::string, std::string>> cases = {
        {"missing/out.png", "No such file or directory"}};
    // The superuser may write any file.
    if (::geteuid() != 0) {
        cases.push_back({"locked.bin", "Permission denied"});
    }
    for (const auto& [name, reason] : cases) {
        output_set outputs;
        std::string path = dir.file(name);
        // Opening alone must throw, before a single byte is given. Each case uses a fresh set, so
        // one refusal cannot affect the next.
        EXPECT_THAT([&] { outputs.open(path); },
                    testing::ThrowsMessage<error>(testing::StrEq(path + ": " + reason)));
    }
    EXPECT_EQ(folder_contents(dir), (std::map<std::string, bytes>{{"locked.bin", {1}}}));
}

TEST(OutputSet, AFullDeviceFailsWithTheNameAndTheReason) {
    ASSERT_TRUE(file_exists("/dev/full"));
    scoped_temp_dir dir;
    // Writing to /dev/full always fails for lack of space, and the link lets an ordinary output
    // name lead there.
    std::filesystem::create_symlink("/dev/full", dir.file("a.bin"));
    output_set outputs;
    outputs.write(dir.file("b.bin"), bytes{1});
    // The message names the link the user gave, not the device behind it.
    EXPECT_THAT([&] { outputs.write(dir.file("a.bin"), bytes(100, 1)); },
                testing::ThrowsMessage<error>(
                    testing::StrEq(dir.file("a.bin") + ": No space left on device")));
    outputs.roll_back();
    // The prepared b.bin is gone; the link stays and is listed as empty because its target is not
    // a regular file.
    EXPECT_EQ(folder_contents(dir), (std::map<std::string, bytes>{{"a.bin", {}}}));
}

TEST(TemporaryNameFor, HiddenFinalNameWithARandomTailInTheSameFolder) {
    // The last name has 254 characters. With the 8 that are added it would reach 262, over the
    // limit of 255 for a file name, so it has to be shortened.
    for (const std::string& name :
         std::vector<std::string>{"pic.png1-v.bin", "a", std::string(250, 'p') + ".png"}) {
        SCOPED_TRACE(name.size());
        std::string made = temporary_name_for("some/folder/" + name);
        ASSERT_TRUE(made.starts_with("some/folder/"));
        // 12 is the length of "some/folder/".
        std::string made_name = made.substr(12);
        EXPECT_LE(made_name.size(), 255u);
        EXPECT_TRUE(
            testing::Matches(testing::MatchesRegex("\\.p*[^/]*\\.[A-Za-z0-9]{6}"))(made_name))
            << made_name;
        // The 8 added characters are the leading dot, the dot before the tail and the 6 random
        // ones. What remains must be the start of the real name: "a" gives 9 characters and shows
        // 1, the long name can show at most 247.
        std::string shown = name.substr(0, made_name.size() - 8);
        EXPECT_EQ(made_name.substr(1, shown.size()), shown);
    }
    EXPECT_TRUE(temporary_name_for("out.png").starts_with(".out.png."));
    EXPECT_NE(temporary_name_for("out.png"), temporary_name_for("out.png"));
}

}  // namespace
}  // namespace zarnit
