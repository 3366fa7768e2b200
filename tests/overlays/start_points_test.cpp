#include "overlays/start_points.h"

#include <gtest/gtest.h>

#include <random>

#include "overlays/literal_sprite_search.h"

namespace zarnit::Spriteoverlays {
namespace {

struct marked_field {
    std::vector<std::vector<bool>> marked =
        std::vector<std::vector<bool>>(screen_height, std::vector<bool>(screen_width, false));

    void mark(int x, int y) { marked[y][x] = true; }
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < screen_width && y < screen_height && marked[y][x];
    }
    bool row_has(int x, int y) const {
        for (int k = 0; k < sprite_width; ++k) {
            if (at(x + k, y)) {
                return true;
            }
        }
        return false;
    }
    bool column_has(int x, int y) const {
        for (int k = 0; k < sprite_height; ++k) {
            if (at(x, y + k)) {
                return true;
            }
        }
        return false;
    }
    // The rule written out: the box's top row and left column reach a mark, and the row
    // above and the column to the left of the box do not.
    std::vector<start_point> plain_rule() const {
        std::vector<start_point> points;
        for (int y = 0; y < screen_height; ++y) {
            for (int x = 0; x < screen_width; ++x) {
                if (row_has(x, y) && column_has(x, y) && !row_has(x, y - 1) &&
                    !column_has(x - 1, y)) {
                    points.push_back({x, y});
                }
            }
        }
        return points;
    }
    field_marks rows() const {
        field_marks result{};
        for (int y = 0; y < screen_height; ++y) {
            for (int x = 0; x < screen_width; ++x) {
                if (marked[y][x]) {
                    result[y].set(x);
                }
            }
        }
        return result;
    }
    std::vector<int> grid() const {
        std::vector<int> result(literal_search::grid_width * literal_search::grid_height, 0);
        for (int y = 0; y < screen_height; ++y) {
            for (int x = 0; x < screen_width; ++x) {
                if (marked[y][x]) {
                    result[x + literal_search::grid_width * y] = literal_search::marked;
                }
            }
        }
        return result;
    }
};

TEST(StartPoints, MatchThePlainRuleAndTheMarkGridOnRandomMarks) {
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        marked_field field;
        int clusters = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < clusters; ++k) {
            int cx = static_cast<int>(random() % screen_width);
            int cy = static_cast<int>(random() % screen_height);
            int count = 1 + static_cast<int>(random() % 30);
            for (int n = 0; n < count; ++n) {
                int x = std::min(screen_width - 1, cx + static_cast<int>(random() % 40));
                int y = std::min(screen_height - 1, cy + static_cast<int>(random() % 30));
                field.mark(x, y);
            }
        }
        std::vector<start_point> expected = field.plain_rule();
        EXPECT_EQ(start_points_of(field.rows()), expected);
        EXPECT_EQ(literal_search::startpoints_of_grid(field.grid()), expected);
    }
}

TEST(StartPoints, EdgesOfTheField) {
    marked_field corner;
    corner.mark(319, 199);
    std::vector<start_point> points = start_points_of(corner.rows());
    // Only the box whose left column is column 319 reaches the pixel with that column.
    EXPECT_EQ(points, (std::vector<start_point>{{319, 199}}));

    marked_field two;
    two.mark(319, 150);
    two.mark(300, 199);
    EXPECT_EQ(start_points_of(two.rows()), two.plain_rule());
    EXPECT_FALSE(start_points_of(two.rows()).empty());

    // A box whose top row touches the colour but whose left column does not is no
    // candidate: on one row only the boxes starting at a mark are.
    marked_field row;
    row.mark(50, 60);
    row.mark(60, 60);
    EXPECT_EQ(start_points_of(row.rows()), (std::vector<start_point>{{50, 60}, {60, 60}}));

    // Two marks apart: boxes at each of them, and one whose top row reaches the upper mark
    // and whose left column reaches the lower one.
    marked_field shape;
    shape.mark(100, 100);
    shape.mark(90, 110);
    EXPECT_EQ(start_points_of(shape.rows()),
              (std::vector<start_point>{{90, 100}, {100, 100}, {90, 110}}));
}

TEST(GetPossibleStartpoints, MarksTheCellsOwnPixelsOfTheColour) {
    problem_char cell(16, 8, 8, 8);
    cell.set(3, 2, 5);
    cell.set(4, 4, 7);
    cell.set(7, 7, 5);
    problem_list cells{cell};
    EXPECT_EQ(get_possible_startpoints(cells, 5), (std::vector<start_point>{{19, 10}, {23, 15}}));
    EXPECT_EQ(get_possible_startpoints(cells, 7), (std::vector<start_point>{{20, 12}}));
    EXPECT_EQ(get_possible_startpoints(cells, 3), std::vector<start_point>{});
    EXPECT_EQ(get_possible_startpoints(cells, 0),
              literal_search::get_possible_startpoints(cells, 0));
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
