/*
 * Checks that make_base_name turns backslashes into slashes when the system name it is given is a
 * Cygwin one, and otherwise returns the argument as it stands.
 */
#include "cli/base_name.h"

#include <gtest/gtest.h>

namespace zarnit {
namespace {

TEST(MakeBaseName, TurnsBackslashesIntoSlashesOnlyUnderCygwin) {
    struct base_name_case {
        const char* system;
        const char* argument;
        const char* expected;
    };
    for (base_name_case c : {
             // MINGW64 does not count as Cygwin, so its backslashes stay.
             base_name_case{"CYGWIN_NT-10.0-19045", "dir\\pic.png", "dir/pic.png"},
             base_name_case{"CYGWIN_NT-6.1-WOW", "a\\b\\c.gif", "a/b/c.gif"},
             base_name_case{"Linux", "dir\\pic.png", "dir\\pic.png"},
             base_name_case{"Darwin", "dir\\pic.png", "dir\\pic.png"},
             base_name_case{"MINGW64_NT-10.0", "dir\\pic.png", "dir\\pic.png"},
             base_name_case{"Linux", "pic.png", "pic.png"},
         }) {
        SCOPED_TRACE(std::string(c.system) + " " + c.argument);
        EXPECT_EQ(make_base_name(c.argument, c.system), c.expected);
    }
}

// Asks the real system, so this passes only on a host that is not Cygwin.
TEST(RunningSystemName, IsNotCygwinHere) {
    EXPECT_FALSE(running_system_name().empty());
    EXPECT_FALSE(is_cygwin(running_system_name()));
}

}  // namespace
}  // namespace zarnit
