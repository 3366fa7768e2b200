/*
 * Checks how two paths are recognised as one file, and how a set of outputs is refused when one of
 * them would overwrite an input or another output. The first test covers the comparison itself,
 * through links, dotted paths and names that do not exist yet; the second covers the messages
 * built for the user.
 */
#include "common/distinct_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

TEST(SameFile, ComparesFilesByIdentityAndMissingOnesByPath) {
    scoped_temp_dir dir;
    // Both files hold the same byte, so a comparison by content would wrongly call them the same.
    write_bytes(dir.file("a.png"), {1});
    write_bytes(dir.file("b.png"), {1});
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_hard_link(dir.file("a.png"), dir.file("hard.png"));
    // A relative link target is resolved from the link's own folder, so the plain name is enough.
    std::filesystem::create_symlink("a.png", dir.file("soft.png"));
    std::filesystem::create_symlink("sub", dir.file("sublink"));
    struct same_case {
        std::string first;
        std::string second;
        bool same;
    };
    // A name that does not exist has no identity to compare, so its folder must be resolved
    // instead: sub/new.png and sublink/new.png would be created as one file.
    for (const same_case& c : {
             same_case{"a.png", "a.png", true},
             same_case{"a.png", "./sub/../a.png", true},
             same_case{"a.png", "hard.png", true},
             same_case{"a.png", "soft.png", true},
             same_case{"a.png", "b.png", false},
             same_case{"a.png", "new.png", false},
             same_case{"new.png", "sub/../new.png", true},
             same_case{"sub/new.png", "sublink/new.png", true},
             same_case{"new.png", "sub/new.png", false},
         }) {
        SCOPED_TRACE(c.first + " " + c.second);
        EXPECT_EQ(same_file(dir.file(c.first), dir.file(c.second)), c.same);
    }
}

TEST(CheckOutputsDistinct, NamesTheOutputAndWhatItWouldReplace) {
    scoped_temp_dir dir;
    write_bytes(dir.file("in.png"), {1});
    std::string in = dir.file("in.png");
    // The other spelling of the input shows that the message repeats each path as the caller gave
    // it.
    std::string also_in = dir.file("./in.png");
    std::string out = dir.file("out.png");
    EXPECT_THAT([&] { check_outputs_distinct({in}, {also_in}); },
                ThrowsMessage<error>(StrEq(also_in + ": the output would replace the input " + in +
                                           "; give the output another name")));
    EXPECT_THAT(
        [&] {
            // The output does not exist yet, so the repeated name has to be found by path.
            check_outputs_distinct({in}, {out, out});
        },
        ThrowsMessage<error>(StrEq(out + ": the same file as the output " + out +
                                   "; give each output its own name")));
    // Neither output exists here, which is no reason to refuse them.
    EXPECT_NO_THROW(check_outputs_distinct({in}, {out, dir.file("r.json")}));
}

}  // namespace
}  // namespace zarnit
