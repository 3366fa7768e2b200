#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/c64.h"
#include "overlays/problem_char.h"
#include "overlays/sprite_options.h"

namespace zarnit::Spriteoverlays {

/// Counts, without copying any cell, how many problem cells an option leaves. A placed
/// sprite recolours its colour inside the box with another colour the cell already holds,
/// so a cell loses at most that one colour, and it loses it exactly when every pixel of
/// the colour lies inside the box.
class option_outcome {
public:
    explicit option_outcome(const problem_list& cells);

    /// The number of cells that apply_sprite_option would return for the option.
    int remaining_after(const sprite_option& option) const;

private:
    struct cell_summary {
        int x;
        int y;
        int color_count;
        std::uint16_t colors;  ///< bit c set when the cell holds colour c
        std::array<std::int8_t, palette_size> first_column, last_column, first_row, last_row;
    };
    static constexpr int bucket_columns = screen_width / char_width;
    static constexpr int bucket_rows = screen_height / char_height;

    bool is_solved(const cell_summary& cell, const sprite_option& option) const;

    std::vector<cell_summary> m_cells;
    /// The first cell of each 8 x 8 bucket of the field, and the next cell in the same
    /// bucket; -1 ends a chain.
    std::array<int, bucket_columns * bucket_rows> m_bucket_head;
    std::vector<int> m_next_in_bucket;
};

}  // namespace zarnit::Spriteoverlays
