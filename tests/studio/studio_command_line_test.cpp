#include "studio/studio_command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error.h"

namespace zarnit {
namespace {

TEST(StudioCommandLine, DoubleDashEndsTheOptionsAndNoNameMayFollow) {
    const char* ended[] = {"zarnit-studio", "--port", "0", "--"};
    EXPECT_EQ(parse_studio_command_line(4, ended).port, 0);
    const char* named[] = {"zarnit-studio", "--", "--port"};
    EXPECT_THAT(
        [&] { parse_studio_command_line(3, named); },
        testing::ThrowsMessage<error>(testing::StrEq("unknown argument '--port'; see --help")));
}

}  // namespace
}  // namespace zarnit
