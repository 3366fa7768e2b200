#include "overlays/sprite_options.h"

#include <algorithm>

#include "overlays/option_outcome.h"
#include "overlays/start_points.h"

namespace zarnit::Spriteoverlays {
namespace {

// The largest box offset a sprite reaches from its start point, both ends included.
constexpr int last_dx = sprite_width - 1;
constexpr int last_dy = sprite_height - 1;

colorset add_color_sets(const problem_list& cells) {
    colorset colors;
    for (const problem_char& cell : cells) {
        for (int c : cell.color_set().listing()) {
            colors.add(c);
        }
    }
    return colors;
}

void apply(const problem_char& cell, const sprite_option& option, problem_list& result) {
    if (!box_meets_cell(option, cell.x(), cell.y())) {
        result.push_back(cell);
        return;
    }
    problem_char copy = cell.clone();
    int other = copy.find_color_that_is_not(option.color);
    copy.replace_color(option.x, option.y, last_dx, last_dy, option.color, other);
    if (copy.color_count() > 2) {
        result.push_back(copy);
    }
}

}  // namespace

std::vector<sprite_option> get_sprite_options(const problem_list& cells) {
    std::vector<field_marks> marks = mark_all_colors(cells);
    std::vector<sprite_option> options;
    // listing() runs from the highest colour down, the order in which the options are tried.
    for (int c : add_color_sets(cells).listing()) {
        for (start_point point : start_points_of(marks[c])) {
            options.push_back({c, point.x, point.y});
        }
    }
    return options;
}

problem_list apply_sprite_option(const problem_list& cells, const sprite_option& option) {
    problem_list result;
    for (const problem_char& cell : cells) {
        apply(cell, option, result);
    }
    std::reverse(result.begin(), result.end());
    return result;
}

search_result handle_problem_chars(const problem_list& cells) {
    sprite_option best{0, 0, 0};
    int best_count = 100000;
    option_outcome outcome(cells);
    for (const sprite_option& option : get_sprite_options(cells)) {
        int remaining = outcome.remaining_after(option);
        // A sprite that solves every cell wins over any that does not, and the last such
        // one tried wins; otherwise the first one tried with the fewest cells left wins.
        if (remaining == 0) {
            best = option;
            best_count = 0;
        } else if (remaining < best_count) {
            best = option;
            best_count = remaining;
        }
    }
    search_result result{best, {}};
    if (best_count != 0 && best_count != 100000) {
        result.left_over.push_back(apply_sprite_option(cells, best));
    }
    return result;
}

}  // namespace zarnit::Spriteoverlays
