/*
 * Checks how staged_file replaces a file: the data go under a temporary name in the same directory
 * and take the final name at commit, while an object destroyed without a commit leaves the earlier
 * file alone. The tests construct, write and commit in that order, then compare directory listings
 * and file bytes. Bad targets must already fail in the constructor.
 */
#include "common/staged_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;
using testing_support::file_bytes;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// Sorted because directory_iterator gives no fixed order. It does not descend, so a file inside a
// subdirectory is not listed.
std::vector<std::string> names_in(const scoped_temp_dir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void write_text(staged_file& file, const std::string& text) {
    file.write(text.data(), text.size());
}

TEST(StagedFile, WritesUnderATemporaryNameNoLongerThanTheFinalOne) {
    // The last name has 254 bytes, one below the 255 that common Linux file systems allow, so a
    // temporary name made by adding a longer suffix could not be created.
    for (const std::string& name :
         std::vector<std::string>{"a", "ab", "out.png", std::string(250, 'p') + ".png"}) {
        SCOPED_TRACE(name.size());
        scoped_temp_dir dir;
        staged_file file(dir.file(name));
        write_text(file, "new");
        std::vector<std::string> during = names_in(dir);
        ASSERT_EQ(during.size(), 1u);
        EXPECT_NE(during[0], name);
        EXPECT_LE(during[0].size(), name.size());
        file.commit();
        EXPECT_THAT(names_in(dir), ElementsAre(name));
        EXPECT_EQ(file_bytes(dir.file(name)), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    }
}

TEST(StagedFile, LeavesTheEarlierFileAsItWasUnlessCommitted) {
    scoped_temp_dir dir;
    write_bytes(dir.file("out.png"), {1, 2, 3});
    {
        staged_file file(dir.file("out.png"));
        write_text(file, "half of a new file");
        // finish() alone must not publish anything: the block ends without commit(), and the
        // destructor has to remove the temporary file.
        file.finish();
    }
    EXPECT_THAT(names_in(dir), ElementsAre("out.png"));
    EXPECT_EQ(file_bytes(dir.file("out.png")), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(StagedFile, ReplacesWhatALinkLeadsToWithItsPermissions) {
    scoped_temp_dir dir;
    std::filesystem::create_directory(dir.file("real"));
    write_bytes(dir.file("real/out.png"), {1});
    ::chmod(dir.file("real/out.png").c_str(), 0640);
    // The link's target is relative, so it resolves from the link's own directory and not from the
    // working directory.
    std::filesystem::create_symlink("real/out.png", dir.file("link.png"));
    staged_file file(dir.file("link.png"));
    write_text(file, "x");
    file.commit();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
    EXPECT_EQ(file_bytes(dir.file("real/out.png")), (std::vector<std::uint8_t>{'x'}));
    EXPECT_THAT(names_in(dir), ElementsAre("link.png", "real"));
    struct stat status;
    ASSERT_EQ(::stat(dir.file("real/out.png").c_str(), &status), 0);
    // The mask drops the file type bits. 0640 differs from the 0644 that a newly created file gets
    // under the usual umask 022, so the mode must have been carried over.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(StagedFile, RefusesWhatCannotBeWrittenBeforeAnyWriting) {
    scoped_temp_dir dir;
    std::filesystem::create_directory(dir.file("folder"));
    for (const auto& [name, reason] :
         {std::pair<std::string, std::string>{"folder", "Is a directory"},
          {"missing/out.png", "No such file or directory"}}) {
        std::string path = dir.file(name);
        // Constructing the object is the whole lambda, so the error cannot come from a later write
        // or commit.
        EXPECT_THAT([&] { staged_file file(path); },
                    ThrowsMessage<error>(StrEq(path + ": " + reason)));
    }
    EXPECT_THAT(names_in(dir), ElementsAre("folder"));
}

TEST(StagedFile, WritesADeviceDirectlyAndGivesTheSystemsReason) {
    EXPECT_THAT(
        [] {
            // /dev/full opens normally and fails writes with ENOSPC. The lambda spans all three
            // calls, so the error may surface at the write or at the commit.
            staged_file file("/dev/full");
            write_text(file, "x");
            file.commit();
        },
        ThrowsMessage<error>(StrEq("/dev/full: No space left on device")));
}

}  // namespace
}  // namespace zarnit
