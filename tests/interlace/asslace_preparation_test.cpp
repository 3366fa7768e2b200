/*
 * Checks that prepare_for_asslace swaps neighbouring pixels in groups of four, in place. Small
 * images are built from rows of hex digits and turned back into such rows, so the expected pixels
 * can be read directly.
 */
#include "interlace/asslace_preparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::image_from_rows;

std::vector<std::string> rows_of(const indexed_image& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            // The colour is used as an index into the 16 digits, so it must lie between 0 and 15.
            row += "0123456789abcdef"[image.at(x, y)];
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(PrepareForAsslace, ExchangesLeftPairOnEvenRowsAndRightPairOnOddRows) {
    // Width 10: two groups of four, and the last two pixels of every row stay.
    indexed_image image = image_from_rows({"0123456789", "0123456789", "abcdefabcd"});
    indexed_image& result = prepare_for_asslace(image);
    EXPECT_EQ(&result, &image);
    // In row 0 the group 0123 becomes 1023, in row 1 it becomes 0132.
    EXPECT_EQ(rows_of(image), (std::vector<std::string>{"1023546789", "0132457689", "bacdfeabcd"}));
}

TEST(PrepareForAsslace, AppliedTwiceRestoresThePicture) {
    std::vector<std::string> rows = {"0123456789abcdef", "fedcba9876543210", "13579bdf02468ace",
                                     "0f1e2d3c4b5a6978"};
    indexed_image image = image_from_rows(rows);
    prepare_for_asslace(image);
    // Guards against a function that changes nothing, which would pass the last check.
    EXPECT_NE(rows_of(image), rows);
    prepare_for_asslace(image);
    EXPECT_EQ(rows_of(image), rows);
}

}  // namespace
}  // namespace zarnit
