// The decruncher model on streams written by hand: every code of the format.

#include "crunch/decruncher_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/crunched_streams.h"

namespace zarnit {
namespace {

using testing_support::hand_stream_case;

// Each case supplies the codes and the literal table of one stream.
class DecruncherModelByHand : public testing::TestWithParam<hand_stream_case> {};

TEST_P(DecruncherModelByHand, FillsTheBytesOfTheCodes) {
    const int address = 0x1000;
    // The helper returns the stream together with the bytes it should produce. The cruncher takes
    // no part, so a mistake it shared with the model could not cancel out here.
    testing_support::hand_crunched hand =
        testing_support::crunched_by_hand(address, GetParam().codes, GetParam().table);
    c64_memory memory{};
    decrunch_outcome outcome = decrunch_apart(hand.data, memory, "data");
    ASSERT_EQ(outcome.segments.size(), 1u);
    EXPECT_EQ(outcome.segments[0].address, address);
    // The size is settled first; the comparison below covers only the expected bytes and would not
    // notice extra ones.
    ASSERT_EQ(outcome.segments[0].size, static_cast<int>(hand.filled.size()));
    EXPECT_TRUE(std::equal(hand.filled.begin(), hand.filled.end(), memory.begin() + address));
}

INSTANTIATE_TEST_SUITE_P(Codes, DecruncherModelByHand,
                         testing::ValuesIn(testing_support::hand_stream_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
