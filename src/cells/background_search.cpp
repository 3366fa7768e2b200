#include "cells/background_search.h"

#include <cstdio>

#include "common/error.h"

namespace zarnit {

namespace {

/// Every multicolor cell that shows four colours must use the background as one of them.
constexpr int mc_cell_colors = 4;
/// Every hires sprite block that shows two colours must use the background as one of them.
constexpr int escos_hires_block_colors = 2;

colorset find_cell_rule_bg_colors(const charlist& cells) {
    colorset candidates = colorset::all();
    for (const c64char& cell : cells) {
        colorset colors = get_colors(cell);
        int count = colors.count();
        if (count == mc_cell_colors) {
            candidates = candidates.intersected_with(colors);
            if (candidates.empty()) {
                throw error("Can't find background color!");
            }
        } else if (count > mc_cell_colors) {
            throw error("Too many colors in a single char!");
        }
    }
    return candidates;
}

/// FLI gives every pixel row its own screen RAM, so only whole rows with four colours
/// constrain the background. Rows with more colours are left to the FLI encoder.
colorset find_row_rule_bg_colors(int cell_width, const charlist& cells) {
    colorset candidates = colorset::all();
    c64char row;
    row.reserve(static_cast<std::size_t>(cell_width));
    for (const c64char& cell : cells) {
        for (std::uint8_t pixel : cell) {
            row.push_back(pixel);
            if (static_cast<int>(row.size()) == cell_width) {
                colorset colors = get_colors(row);
                if (colors.count() == mc_cell_colors) {
                    candidates = candidates.intersected_with(colors);
                }
                row.clear();
            }
        }
    }
    return candidates;
}

}  // namespace

colorset find_bg_colors(int cell_width, const charlist& cells, display_mode mode, bool debug,
                        const report_sink& sink) {
    if (debug) {
        report(sink, "Find bg colors...\n");
    }
    if (mode == display_mode::fli) {
        return find_row_rule_bg_colors(cell_width, cells);
    }
    return find_cell_rule_bg_colors(cells);
}

colorset find_escos_bg_colors(const charlist& cells) {
    colorset candidates = colorset::all();
    for (const c64char& block : cells) {
        colorset colors = get_colors(block);
        if (colors.count() == escos_hires_block_colors) {
            candidates = candidates.intersected_with(colors);
        }
    }
    return candidates;
}

colorset find_escos_mc_bg_colors(const charlist& cells) {
    colorset candidates = colorset::all();
    for (const c64char& block : cells) {
        colorset colors = get_colors(block);
        int count = colors.count();
        if (count > mc_cell_colors) {
            throw error("Too many colors in a single sprite block!");
        }
        if (count == mc_cell_colors) {
            candidates = candidates.intersected_with(colors);
        }
    }
    return candidates;
}

}  // namespace zarnit
