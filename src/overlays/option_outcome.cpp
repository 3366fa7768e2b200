/*
 * Predicts how many problem cells a sprite option would leave, without touching any pixels. The
 * constructor reduces each cell to its colours and the extent of each colour, and chains the cells
 * by the 8 x 8 bucket of their top-left pixel. Each query then visits only the buckets near the
 * sprite box and lets is_solved judge their cells from the summaries. The summaries are never
 * updated, so a changed cell list needs a new object.
 */
#include "overlays/option_outcome.h"

#include <algorithm>
#include <bit>

#include "common/error.h"

namespace zarnit::Spriteoverlays {

option_outcome::option_outcome(const problem_list& cells) {
    m_bucket_head.fill(-1);
    m_next_in_bucket.assign(cells.size(), -1);
    m_cells.reserve(cells.size());
    for (const problem_char& cell : cells) {
        // A position outside the field would give a bucket number beyond m_bucket_head.
        check(cell.x() >= 0 && cell.y() >= 0 && cell.x() < screen_width && cell.y() < screen_height,
              "problem cell outside the 320 x 200 search field");
        cell_summary summary{cell.x(), cell.y(), 0, 0, {}, {}, {}, {}};
        summary.first_column.fill(problem_char::max_side);
        summary.first_row.fill(problem_char::max_side);
        summary.last_column.fill(-1);
        summary.last_row.fill(-1);
        for (int j = 0; j < cell.height; ++j) {
            for (int i = 0; i < cell.width; ++i) {
                int c = cell.get(i, j);
                if (c >= palette_size) {
                    throw error("problem cell pixel without a colour");
                }
                summary.colors |= static_cast<std::uint16_t>(1u << c);
                summary.first_column[c] = std::min<std::int8_t>(summary.first_column[c], i);
                summary.last_column[c] = std::max<std::int8_t>(summary.last_column[c], i);
                summary.first_row[c] = std::min<std::int8_t>(summary.first_row[c], j);
                summary.last_row[c] = std::max<std::int8_t>(summary.last_row[c], j);
            }
        }
        summary.color_count = std::popcount(summary.colors);
        int index = static_cast<int>(m_cells.size());
        int bucket = cell.y() / char_height * bucket_columns + cell.x() / char_width;
        // The new cell becomes the head of its chain. A cell at (100, 50) goes to bucket 6 * 40 +
        // 12 = 252; as each cell is in one chain only, a query counts it at most once.
        m_next_in_bucket[index] = m_bucket_head[bucket];
        m_bucket_head[bucket] = index;
        m_cells.push_back(summary);
    }
}

bool option_outcome::is_solved(const cell_summary& cell, const sprite_option& option) const {
    if (!box_meets_cell(option, cell.x, cell.y)) {
        return false;
    }
    int c = option.color;
    int lost = 0;
    // An absent colour still has its starting extents, 8 for first and -1 for last, which could
    // pass the test below as lying inside, so the colour bit must be tested first.
    if ((cell.colors >> c & 1) != 0) {
        int dx = option.x - cell.x;
        int dy = option.y - cell.y;
        bool all_inside = cell.first_column[c] >= dx &&
                          cell.last_column[c] <= dx + sprite_width - 1 && cell.first_row[c] >= dy &&
                          cell.last_row[c] <= dy + sprite_height - 1;
        lost = all_inside ? 1 : 0;
    }
    // A cell of three colours that loses one is solved; a cell of four still has three and
    // remains.
    return cell.color_count - lost <= 2;
}

int option_outcome::remaining_after(const sprite_option& option) const {
    // Every cell the box can meet has its top-left pixel within 7 columns and rows before
    // the start point and 23 after it.
    int first_bucket_column = std::max(0, (option.x - (char_width - 1)) / char_width);
    // For option.x = 100 the columns run from 93 / 8 = 11 to 123 / 8 = 15. The range may include
    // cells the box misses; is_solved rejects them.
    int last_bucket_column =
        std::min(bucket_columns - 1, (option.x + sprite_width - 1) / char_width);
    int first_bucket_row = std::max(0, (option.y - (char_height - 1)) / char_height);
    int last_bucket_row = std::min(bucket_rows - 1, (option.y + sprite_width - 1) / char_height);
    int solved = 0;
    for (int row = first_bucket_row; row <= last_bucket_row; ++row) {
        for (int column = first_bucket_column; column <= last_bucket_column; ++column) {
            for (int index = m_bucket_head[row * bucket_columns + column]; index != -1;
                 index = m_next_in_bucket[index]) {
                if (is_solved(m_cells[index], option)) {
                    ++solved;
                }
            }
        }
    }
    return static_cast<int>(m_cells.size()) - solved;
}

}  // namespace zarnit::Spriteoverlays
