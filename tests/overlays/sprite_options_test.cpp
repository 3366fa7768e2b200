#include "overlays/sprite_options.h"

#include <gtest/gtest.h>

#include <random>

#include "overlays/literal_sprite_search.h"
#include "support/test_support.h"

namespace zarnit::Spriteoverlays {

void PrintTo(const sprite_option& option, std::ostream* out) {
    *out << "colour " << option.color << " at (" << option.x << ", " << option.y << ")";
}

namespace {

// An 8 x 8 cell at (x, y) filled with `fill`, with the listed pixels (i, j, colour) set.
struct pixel {
    int i, j, color;
};
problem_char make_cell(int x, int y, int fill, std::initializer_list<pixel> pixels) {
    problem_char cell(x, y, 8, 8);
    cell.colors.fill(static_cast<std::uint8_t>(fill));
    for (const pixel& p : pixels) {
        cell.set(p.i, p.j, p.color);
    }
    return cell;
}

void expect_same_cells(const problem_list& actual, const problem_list& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(actual[k].x(), expected[k].x());
        EXPECT_EQ(actual[k].y(), expected[k].y());
        EXPECT_EQ(actual[k].colors, expected[k].colors);
    }
}

TEST(GetSpriteOptions, ColoursDescendingThenRowsThenColumns) {
    problem_list cells{make_cell(40, 16, 0, {{1, 1, 3}, {5, 0, 3}, {2, 6, 9}, {3, 3, 1}}),
                       make_cell(8, 32, 0, {{0, 0, 3}, {7, 7, 9}})};
    std::vector<sprite_option> options = get_sprite_options(cells);
    EXPECT_EQ(options, literal_search::get_sprite_options(cells));
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.front().color, 9);
    EXPECT_EQ(options.back().color, 0);
    for (std::size_t k = 1; k < options.size(); ++k) {
        const sprite_option& a = options[k - 1];
        const sprite_option& b = options[k];
        EXPECT_TRUE(a.color > b.color ||
                    (a.color == b.color && (a.y < b.y || (a.y == b.y && a.x < b.x))))
            << k;
    }
    // Colour 3: two start points on row 16 from left to right, then the lone pixel of row 32.
    std::vector<sprite_option> of_three;
    for (const sprite_option& option : options) {
        if (option.color == 3) {
            of_three.push_back(option);
        }
    }
    EXPECT_EQ(of_three, (std::vector<sprite_option>{{3, 41, 16}, {3, 45, 16}, {3, 8, 32}}));
}

TEST(ApplySpriteOption, CellsAtTheEdgesOfTheBox) {
    // Box of colour 2 at (100, 50): columns 100 to 123, rows 50 to 70.
    const sprite_option option{2, 100, 50};
    struct edge_case {
        const char* name;
        problem_char cell;
        bool kept;
        pixel recoloured;  // the colour-2 pixel the box recolours; i is -1 for none
    };
    const std::vector<edge_case> cases = {
        // Both colour-2 pixels inside: the cell drops to two colours and is solved.
        {"Inside", make_cell(104, 56, 0, {{0, 0, 1}, {1, 1, 2}, {7, 7, 2}}), false, {-1, 0, 0}},
        // Only column 0 of the cell lies in the box.
        {"RightEdgeSolved", make_cell(123, 48, 0, {{0, 2, 2}, {3, 3, 1}}), false, {-1, 0, 0}},
        {"RightEdgeKept",
         make_cell(123, 48, 0, {{0, 2, 2}, {1, 2, 2}, {3, 3, 1}}),
         true,
         {0, 2, 0}},
        // Only column 7 of the cell lies in the box.
        {"LeftEdge", make_cell(93, 50, 0, {{7, 0, 2}, {6, 0, 2}, {3, 3, 1}}), true, {7, 0, 0}},
        // Rows 21 to 23 below the box's top: met by the test, recoloured nowhere.
        {"TwentyOneRowsBelow", make_cell(100, 71, 0, {{0, 0, 2}, {3, 3, 1}}), true, {-1, 0, 0}},
        {"TwentyThreeRowsBelow", make_cell(100, 73, 0, {{0, 0, 2}, {3, 3, 1}}), true, {-1, 0, 0}},
        {"LastRowOfTheBox", make_cell(100, 70, 0, {{0, 0, 2}, {3, 3, 1}}), false, {-1, 0, 0}},
        {"NotMet", make_cell(92, 50, 0, {{7, 0, 2}, {3, 3, 1}}), true, {-1, 0, 0}},
        {"Above", make_cell(100, 42, 0, {{0, 0, 2}, {3, 3, 1}}), true, {-1, 0, 0}},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.name);
        problem_list remaining = apply_sprite_option({c.cell}, option);
        ASSERT_EQ(remaining.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(remaining.size(), literal_search::apply_sprite_option({c.cell}, option).size());
        if (c.kept) {
            problem_char expected = c.cell;
            if (c.recoloured.i >= 0) {
                // The replacement is the last pixel, in column order, that is not 2: here 0.
                expected.set(c.recoloured.i, c.recoloured.j, 0);
            }
            EXPECT_EQ(remaining[0].colors, expected.colors);
        }
    }
}

TEST(ApplySpriteOption, ReturnsCellsInReverseOrderAndRecoloursWithTheLastOtherColour) {
    problem_list cells{make_cell(0, 0, 4, {{0, 0, 1}, {1, 0, 2}}),
                       make_cell(200, 100, 4, {{0, 0, 1}, {1, 0, 2}}),
                       make_cell(8, 0, 4, {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {7, 7, 6}})};
    problem_list remaining = apply_sprite_option(cells, {3, 0, 0});
    ASSERT_EQ(remaining.size(), 3u);
    EXPECT_EQ(remaining[0].x(), 8);
    EXPECT_EQ(remaining[1].x(), 200);
    EXPECT_EQ(remaining[2].x(), 0);
    // Column 7 holds the last pixel that is not 3: the 6 at its bottom.
    EXPECT_EQ(remaining[0].get(2, 0), 6);
    EXPECT_EQ(cells[2].get(2, 0), 3);
}

TEST(HandleProblemChars, LastOptionThatSolvesEverythingWins) {
    problem_list cells{make_cell(64, 40, 0, {{2, 2, 5}, {6, 6, 11}})};
    std::vector<sprite_option> solving;
    for (const sprite_option& option : get_sprite_options(cells)) {
        if (apply_sprite_option(cells, option).empty()) {
            solving.push_back(option);
        }
    }
    ASSERT_GE(solving.size(), 2u);
    search_result result = handle_problem_chars(cells);
    EXPECT_EQ(result.best, solving.back());
    EXPECT_TRUE(result.left_over.empty());
}

TEST(HandleProblemChars, FirstOptionWithFewestLeftWinsWhenNoneSolvesAll) {
    // Two cells too far apart for one sprite: every option leaves at least one.
    problem_list cells{make_cell(0, 0, 0, {{2, 2, 5}, {6, 6, 11}}),
                       make_cell(200, 160, 0, {{1, 1, 7}, {3, 3, 9}})};
    std::vector<sprite_option> options = get_sprite_options(cells);
    sprite_option first_with_one{};
    for (const sprite_option& option : options) {
        if (apply_sprite_option(cells, option).size() == 1) {
            first_with_one = option;
            break;
        }
    }
    EXPECT_EQ(first_with_one.color, 11);
    search_result result = handle_problem_chars(cells);
    EXPECT_EQ(result.best, first_with_one);
    ASSERT_EQ(result.left_over.size(), 1u);
    expect_same_cells(result.left_over[0], apply_sprite_option(cells, first_with_one));
}

TEST(HandleProblemChars, EmptyListGivesColourZeroAtOrigin) {
    search_result result = handle_problem_chars({});
    EXPECT_EQ(result.best, (sprite_option{0, 0, 0}));
    EXPECT_TRUE(result.left_over.empty());
}

// Random pictures with problem cells of a few colours, placed anywhere in the 320 x 200
// field, including its right and bottom edges.
indexed_image random_problem_picture(std::mt19937& random) {
    indexed_image image(screen_width, screen_height, 0);
    const int colors[] = {0, 1, 2, 6, 14};
    int cells = 1 + static_cast<int>(random() % 14);
    int area_x = static_cast<int>(random() % 30);
    int area_y = static_cast<int>(random() % 19);
    for (int n = 0; n < cells; ++n) {
        int cx = std::min(39, area_x + static_cast<int>(random() % 8)) * 8;
        int cy = std::min(24, area_y + static_cast<int>(random() % 6)) * 8;
        int density = 1 + static_cast<int>(random() % 6);
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                if (static_cast<int>(random() % 8) < density) {
                    image.set(cx + i, cy + j, colors[random() % 5]);
                }
            }
        }
    }
    return image;
}

TEST(HandleProblemChars, MatchesTheLiteralSearchOnRandomPictures) {
    std::mt19937 random(77);
    int steps = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        indexed_image image = random_problem_picture(random);
        problem_list cells = find_initial_problem_chars(image, 8, 8);
        for (int sprite = 0; sprite < 60; ++sprite) {
            SCOPED_TRACE(sprite);
            search_result fast = handle_problem_chars(cells);
            search_result literal = literal_search::handle_problem_chars(cells);
            ++steps;
            ASSERT_EQ(fast.best, literal.best);
            ASSERT_EQ(fast.left_over.size(), literal.left_over.size());
            if (fast.left_over.empty()) {
                break;
            }
            expect_same_cells(fast.left_over[0], literal.left_over[0]);
            cells = fast.left_over[0];
        }
    }
    EXPECT_GT(steps, 100);
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
