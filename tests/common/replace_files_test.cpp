/*
 * Checks the moving of several prepared files onto existing targets as one step. Each entry names
 * the new file, the target and the target's earlier content. If a move fails, the targets already
 * replaced must hold their old content again and the error must name the failed pair.
 */
#include "common/replace_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;
using bytes = std::vector<std::uint8_t>;

TEST(ReplaceFiles, MovesEveryReplacementOntoItsTarget) {
    scoped_temp_dir dir;
    // The entries hold pointers to these vectors, so they have to outlive the call.
    const bytes old_a{1}, old_b{2};
    write_bytes(dir.file("a"), old_a);
    write_bytes(dir.file("b"), old_b);
    write_bytes(dir.file("a.new"), {10});
    write_bytes(dir.file("b.new"), {20});
    replace_files(
        {{dir.file("a.new"), dir.file("a"), &old_a}, {dir.file("b.new"), dir.file("b"), &old_b}});
    EXPECT_EQ(file_bytes(dir.file("a")), bytes{10});
    EXPECT_EQ(file_bytes(dir.file("b")), bytes{20});
    // The new files are moved, not copied, so their own names must be gone.
    EXPECT_FALSE(file_exists(dir.file("a.new")));
    EXPECT_FALSE(file_exists(dir.file("b.new")));
}

TEST(ReplaceFiles, FailedMovePutsTheEarlierTargetsBack) {
    scoped_temp_dir dir;
    const bytes old_a{1, 1}, old_b{2, 2}, old_c{3, 3};
    write_bytes(dir.file("a"), old_a);
    write_bytes(dir.file("b"), old_b);
    write_bytes(dir.file("c"), old_c);
    write_bytes(dir.file("a.new"), {10});
    write_bytes(dir.file("b.new"), {20});
    // c.new is missing, so the third move fails.
    EXPECT_THAT(
        [&] {
            // The missing file comes last on purpose: a and b have to be replaced first, or there
            // would be nothing to put back.
            replace_files({{dir.file("a.new"), dir.file("a"), &old_a},
                           {dir.file("b.new"), dir.file("b"), &old_b},
                           {dir.file("c.new"), dir.file("c"), &old_c}});
        },
        testing::ThrowsMessage<error>(testing::StrEq(dir.file("c.new") + " -> " + dir.file("c") +
                                                     ": No such file or directory")));
    // Content is compared, not mere existence: a held {10} for a moment and must be {1, 1} again.
    EXPECT_EQ(file_bytes(dir.file("a")), old_a);
    EXPECT_EQ(file_bytes(dir.file("b")), old_b);
    EXPECT_EQ(file_bytes(dir.file("c")), old_c);
}

}  // namespace
}  // namespace zarnit
