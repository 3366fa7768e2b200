// Round trips through the cruncher and the decruncher model, apart and in place.

#include "crunch/cruncher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/conversion_options.h"
#include "common/error.h"
#include "convert/convert_picture.h"
#include "crunch/decruncher_model.h"
#include "formats/raw_files.h"
#include "picture/picture_reader.h"
#include "support/crunched_streams.h"

namespace zarnit {
namespace {

// Values run from 0 to range - 1. The standard fixes the sequence of mt19937, and the plain
// remainder avoids distributions, whose results vary between libraries, so a seed gives the same
// bytes everywhere.
std::vector<std::uint8_t> random_bytes(std::size_t size, unsigned seed, int range = 256) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random() % range);
    }
    return bytes;
}

/// The sample's data files in one mode, one after the other.
std::vector<std::uint8_t> sample_data(display_mode mode) {
    conversion_options options;
    options.mode = mode;
    indexed_image image = convert_to_64_colors(read_picture(ZARNIT_SAMPLE_PICTURE));
    c64_picture picture = convert_picture(options, image, silent_report());
    std::vector<std::uint8_t> bytes;
    for (const raw_file& file : raw_files(picture)) {
        bytes.insert(bytes.end(), file.bytes.begin(), file.bytes.end());
    }
    return bytes;
}

/// Whether the stream must open with a table of literal bytes.
enum class literal_table_expected { either, table, none };

// Data for one round trip; a case that says nothing about the table leaves it unchecked.
struct round_trip_case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    literal_table_expected table = literal_table_expected::either;
};

void PrintTo(const round_trip_case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<round_trip_case> round_trip_cases() {
    std::vector<std::uint8_t> runs;
    for (int i = 0; i < 300; ++i) {
        // Lengths cycle through 1 to 37, and neighbouring values differ by 11 modulo 256, so runs
        // never merge: one 0, two 11s, three 22s and so on.
        runs.insert(runs.end(), 1 + i % 37, static_cast<std::uint8_t>(i * 11));
    }
    std::vector<std::uint8_t> literals_then_repeat = random_bytes(700, 5);
    literals_then_repeat.insert(literals_then_repeat.end(), literals_then_repeat.begin(),
                                literals_then_repeat.end());
    // Uniform noise uses all byte values about equally, so a table gains nothing, while the skewed
    // cases must get one. The 60000 zeros placed at $0801 end at 62049, still inside the 64K
    // memory.
    return {
        {"OneByte", {42}},
        {"TwoEqualBytes", {0, 0}},
        {"Random", random_bytes(10000, 1), literal_table_expected::none},
        {"SkewedLiterals", testing_support::skewed_bytes(8000, 1, 6),
         literal_table_expected::table},
        {"OneValueInThree", testing_support::skewed_bytes(3000, 2, 0.6),
         literal_table_expected::table},
        {"FewValues", random_bytes(9000, 2, 4)},
        {"LongRunOfZeros", std::vector<std::uint8_t>(60000, 0)},
        {"RunsOfEveryLength", runs},
        {"LongLiteralRunThenItsCopy", literals_then_repeat},
        {"RepeatsAtAlternatingOffsets", testing_support::bitmap_like_bytes(3)},
        {"SampleHires", sample_data(display_mode::hires)},
        {"SampleMulticolor", sample_data(display_mode::multicolor)},
        {"SampleFli", sample_data(display_mode::fli)},
    };
}

class CrunchRoundTrip : public testing::TestWithParam<round_trip_case> {};

TEST_P(CrunchRoundTrip, DecrunchesApartAndInPlaceAtItsMargin) {
    const std::vector<std::uint8_t>& bytes = GetParam().bytes;
    const int address = 0x0801;
    std::vector<std::uint8_t> data = crunch_segments({{address, bytes}});
    // After the address: the table's number of tiers.
    if (GetParam().table != literal_table_expected::either) {
        EXPECT_EQ(data[2] > 0, GetParam().table == literal_table_expected::table);
    }
    c64_memory apart{};
    // Decrunching from a separate buffer also yields the lowest start at which the same data may
    // lie in the memory it fills; the second half of the test uses it.
    decrunch_outcome outcome = decrunch_apart(data, apart, "data");
    ASSERT_EQ(outcome.segments.size(), 1u);
    EXPECT_EQ(outcome.segments[0].address, address);
    // ASSERT, because the comparison below relies on the segment having this size.
    ASSERT_EQ(outcome.segments[0].size, static_cast<int>(bytes.size()));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), apart.begin() + address));

    // In place: the data ends the margin above the memory it fills. One byte lower and a
    // write would reach a byte not yet read.
    int start = outcome.lowest_in_place_start;
    int size = static_cast<int>(data.size());
    ASSERT_LE(start + size, 0x10000);
    // For the 60000 zeros the filled memory ends at 62049, so the crunched data may end at 62113
    // at most.
    EXPECT_LE(start + size - (address + static_cast<int>(bytes.size())), 64)
        << "the margin above the filled memory";
    c64_memory memory{};
    std::copy(data.begin(), data.end(), memory.begin() + start);
    // The braces hold the data's start and end, then the range that may be written; both ends are
    // exclusive.
    decrunch_in_memory(memory, {start, start + size, address, 0x10000}, "data");
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), memory.begin() + address));

    // Tiny or incompressible data can be longer crunched than plain and so start at or below the
    // address. The test one byte lower runs only if that start is still not below the address.
    if (start > address) {
        c64_memory low{};
        std::copy(data.begin(), data.end(), low.begin() + start - 1);
        EXPECT_THAT(
            [&] {
                // Everything but the start is unchanged, and the model must report the overlap
                // instead of going on with wrong bytes.
                decrunch_in_memory(low, {start - 1, start - 1 + size, address, 0x10000}, "data");
            },
            testing::ThrowsMessage<error>(
                testing::StrEq("data: the crunched data overwrites itself before it is read")));
    }
}

INSTANTIATE_TEST_SUITE_P(Data, CrunchRoundTrip, testing::ValuesIn(round_trip_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrunchSegments, KeepsEachSegmentAtItsAddress) {
    // The segments are listed by rising address and leave gaps: they end at $092D, $23E8 and
    // $BF40.
    std::vector<memory_segment> segments{{0x0801, random_bytes(300, 3, 8)},
                                         {0x2000, std::vector<std::uint8_t>(1000, 7)},
                                         {0xa000, random_bytes(8000, 4, 16)}};
    std::vector<std::uint8_t> data = crunch_segments(segments);
    c64_memory memory{};
    decrunch_outcome outcome = decrunch_apart(data, memory, "data");
    ASSERT_EQ(outcome.segments.size(), segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(outcome.segments[i].address, segments[i].address);
        EXPECT_TRUE(std::equal(segments[i].bytes.begin(), segments[i].bytes.end(),
                               memory.begin() + segments[i].address));
    }
    // $092D is the first byte after the first segment; the memory began zeroed, so a stray write
    // of another value would show.
    EXPECT_EQ(memory[0x0801 + 300], 0) << "nothing is written between segments";
    // Segments in falling address order are refused.
    EXPECT_THROW(crunch_segments({{0x2000, {1}}, {0x1000, {2}}}), error);
}

TEST(CrunchStream, BeatsTheRawSizeOnPictures) {
    for (display_mode mode : {display_mode::hires, display_mode::multicolor}) {
        std::vector<std::uint8_t> bytes = sample_data(mode);
        // The stream must take less than a quarter of the plain size.
        EXPECT_LT(crunch_stream(bytes).size(), bytes.size() / 4);
    }
    // Bytes that do not repeat grow by their codes alone.
    std::vector<std::uint8_t> noise = random_bytes(10000, 9);
    // For 10000 bytes the limit is 10100, so the codes around the literals may add less than one
    // percent.
    EXPECT_LT(crunch_stream(noise).size(), noise.size() + noise.size() / 100);
}

// Literals priced cheaper take the place of short matches, and the stream (its literals plain
// bytes, without a table) still decrunches to the data.
TEST(CrunchStreamPriced, TradesShortMatchesForCheapLiterals) {
    std::vector<std::uint8_t> bytes = random_bytes(6000, 11, 6);
    // There is one literal price for each byte of the data: 8 throughout here, 3 throughout in the
    // second call.
    std::vector<std::uint8_t> plain(bytes.size(), 8);
    priced_stream as_plain = crunch_stream_priced(bytes, plain);

    std::vector<std::uint8_t> cheap(bytes.size(), 3);
    priced_stream as_cheap = crunch_stream_priced(bytes, cheap);
    auto literals = [](const priced_stream& s) {
        return std::count(s.literal.begin(), s.literal.end(), true);
    };
    // The margin of 500 asks for a clear shift towards literals, not a chance difference of a few.
    EXPECT_GT(literals(as_cheap), literals(as_plain) + 500);
    EXPECT_LT(as_cheap.matches, as_plain.matches);

    // Builds complete data around the bare codes: the address $1000 with its high byte first, the
    // codes, and a closing zero. No count of table tiers follows the address, so the model is told
    // to read the second_codes format.
    std::vector<std::uint8_t> data = {0x10, 0x00};
    data.insert(data.end(), as_cheap.bytes.begin(), as_cheap.bytes.end());
    data.push_back(0);
    c64_memory memory{};
    decrunch_apart(data, memory, "data", crunch_format::second_codes);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), memory.begin() + 0x1000));
}

// Damaged streams end with a message, never outside the memory.
TEST(DecruncherModel, RefusesDamagedData) {
    std::vector<std::uint8_t> data = crunch_segments({{0x1000, random_bytes(2000, 6, 8)}});
    c64_memory memory{};
    // Two bytes are missing at the end, so the model runs out of input before it finds the end of
    // the data.
    std::vector<std::uint8_t> cut(data.begin(), data.end() - 2);
    EXPECT_THAT([&] { decrunch_apart(cut, memory, "d"); },
                testing::ThrowsMessage<error>(testing::StrEq("d: the crunched data ends early")));

    c64_memory in_place{};
    std::copy(data.begin(), data.end(), in_place.begin() + 0x8000);
    int end = 0x8000 + static_cast<int>(data.size());
    EXPECT_THAT(
        [&] {
            // The segment's address $1000 lies below the permitted range. The upper limit 0xd000
            // is exclusive, which is why the message names $CFFF.
            decrunch_in_memory(in_place, {0x8000, end, 0x2000, 0xd000}, "d");
        },
        testing::ThrowsMessage<error>(
            testing::StrEq("d: the crunched data writes outside $2000-$CFFF")));

    // A segment at $ff00 whose gamma codes never end.
    std::vector<std::uint8_t> endless{0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_THAT(
        [&] { decrunch_apart(endless, memory, "d"); },
        testing::ThrowsMessage<error>(testing::StrEq("d: a length code of more than 16 bits")));

    std::mt19937 random(7);
    for (int n = 0; n < 2000; ++n) {
        std::vector<std::uint8_t> noise = random_bytes(1 + random() % 64, random());
        // Noise of 1 to 64 bytes may happen to decode, so both success and an error are accepted.
        // An exception of another type escapes and fails the test. The memory is reused between
        // rounds because its contents are not compared.
        try {
            decrunch_apart(noise, memory, "d");
        } catch (const error&) {
        }
    }
}

}  // namespace
}  // namespace zarnit
