#include "fit/glyphs/multicolor_screen_reading.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <vector>

#include "common/error.h"
#include "fit/glyphs/glyph_codes.h"
#include "fit/glyphs/multicolor_glyph_choice.h"

namespace zarnit {
namespace {

// A multicolor cell keeps each pair of pixels' value in the glyph bits of the pair: the
// high bit at the left pixel, the low bit at the right one. These are the left pixels.
constexpr glyph_bits pair_lefts = 0x5555555555555555;

// Where each palette colour shows in one cell: a glyph bit per pixel.
using color_places = std::array<glyph_bits, palette_size>;

struct cell_pixels {
    color_places at{};
    std::uint16_t used = 0;   ///< a bit per colour the cell shows
    bool pairs_alike = true;  ///< every pair of pixels is of one colour
};

cell_pixels pixels_of_cell(const indexed_image& picture, int cell) {
    cell_pixels out;
    int left = cell % screen_columns * char_width;
    int top = cell / screen_columns * char_height;
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; ++x) {
            int color = picture.at(left + x, top + y);
            out.at[static_cast<std::size_t>(color)] |= glyph_bits{1} << (y * char_width + x);
        }
    }
    for (int c = 0; c < palette_size; ++c) {
        glyph_bits places = out.at[static_cast<std::size_t>(c)];
        if (places != 0) {
            out.used = static_cast<std::uint16_t>(out.used | 1u << c);
        }
        if ((places & pair_lefts) << 1 != (places & ~pair_lefts)) {
            out.pairs_alike = false;
        }
    }
    return out;
}

std::uint16_t without(std::uint16_t colors, int color) {
    return static_cast<std::uint16_t>(colors & ~(1u << color));
}

// Whether the colours `rest` fit in a cell's own colour (0-7): none, or one of them.
bool fits_own_color(std::uint16_t rest) {
    return rest == 0 ||
           (std::has_single_bit(rest) && std::countr_zero(rest) < multicolor_own_colors);
}

// The glyphs that show a cell: for each pair of pixels (kept at its left pixel) and each
// value 0-3 its two bits may take, whether that value shows the cell's pixels there.
using glyph_choices = std::array<glyph_bits, 4>;

// The glyphs both choices allow; all zero at some pair when there are none.
glyph_choices common_choices(const glyph_choices& a, const glyph_choices& b) {
    return {a[0] & b[0], a[1] & b[1], a[2] & b[2], a[3] & b[3]};
}

bool any_glyph(const glyph_choices& c) {
    return (c[0] | c[1] | c[2] | c[3]) == pair_lefts;
}

bool one_glyph(const glyph_choices& c) {
    for (std::size_t v = 0; v < c.size(); ++v) {
        for (std::size_t w = v + 1; w < c.size(); ++w) {
            if ((c[v] & c[w]) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The glyph that gives every pair the lowest value its choices allow.
glyph_bits lowest_glyph(const glyph_choices& c) {
    glyph_bits high = pair_lefts & ~c[0] & ~c[1];
    glyph_bits low = pair_lefts & ~c[0] & (c[1] | ~c[2]);
    return high | low << 1;
}

// One way the machine shows a cell: its colour RAM value and the glyphs that show it so.
struct cell_reading {
    int color_ram = 0;
    glyph_choices choices{};
};

// A hires cell's choices from where a glyph's 0 and 1 bits show its pixels.
glyph_choices hires_choices(glyph_bits zero_shows, glyph_bits one_shows) {
    std::array<glyph_bits, 2> bit = {zero_shows, one_shows};
    glyph_choices out{};
    for (std::size_t v = 0; v < out.size(); ++v) {
        out[v] = pair_lefts & bit[v >> 1] & bit[v & 1] >> 1;
    }
    return out;
}

// Every way the cell shows over the shared colours, the plainest first: hires before
// multicolor, own colour 0 where the cell leaves it free. A cell that shows only colours
// its kind shares may also take one of them as its own colour (0-7), which lets its pixels
// of that colour take either value.
std::vector<cell_reading> readings_of(const cell_pixels& cell, const std::array<int, 3>& shared) {
    std::vector<cell_reading> out;
    auto own_colors = [&](std::uint16_t rest) {
        std::vector<int> owns;
        if (rest != 0) {
            owns.push_back(std::countr_zero(rest));
            return owns;
        }
        owns.push_back(0);
        for (int c = 1; c < multicolor_own_colors; ++c) {
            if (cell.used >> c & 1) {
                owns.push_back(c);
            }
        }
        return owns;
    };
    auto places = [&](int color) { return cell.at[static_cast<std::size_t>(color)]; };
    std::uint16_t hires_rest = without(cell.used, shared[0]);
    if (fits_own_color(hires_rest)) {
        for (int own : own_colors(hires_rest)) {
            out.push_back({own, hires_choices(places(shared[0]), places(own))});
        }
    }
    std::uint16_t multicolor_rest = without(without(hires_rest, shared[1]), shared[2]);
    if (cell.pairs_alike && fits_own_color(multicolor_rest)) {
        for (int own : own_colors(multicolor_rest)) {
            out.push_back({own | multicolor_cell_flag,
                           {places(shared[0]) & pair_lefts, places(shared[1]) & pair_lefts,
                            places(shared[2]) & pair_lefts, places(own) & pair_lefts}});
        }
    }
    return out;
}

bool shows_over(const cell_pixels& cell, const std::array<int, 3>& shared) {
    std::uint16_t hires_rest = without(cell.used, shared[0]);
    return fits_own_color(hires_rest) ||
           (cell.pairs_alike && fits_own_color(without(without(hires_rest, shared[1]), shared[2])));
}

// Whether `glyph` is among the choices.
bool allows(const glyph_choices& c, glyph_bits glyph) {
    glyph_bits high = glyph & pair_lefts;
    glyph_bits low = glyph >> 1 & pair_lefts;
    glyph_bits wrong = (~high & ~low & ~c[0]) | (~high & low & ~c[1]) | (high & ~low & ~c[2]) |
                       (high & low & ~c[3]);
    return (wrong & pair_lefts) == 0;
}

// Cells that will show one glyph: the glyphs that show them all, as alternatives, each the
// choices left by one way of showing every cell. A few alternatives are kept, the plainest.
struct cell_group {
    std::vector<glyph_choices> alternatives;
};

constexpr std::size_t most_alternatives = 16;

// Whether the cell can join the group, and if so the group narrowed to what shows it too.
bool join_group(cell_group& group, const std::vector<cell_reading>& ways) {
    std::vector<glyph_choices> narrowed;
    for (const glyph_choices& alternative : group.alternatives) {
        for (const cell_reading& way : ways) {
            glyph_choices common = common_choices(alternative, way.choices);
            if (any_glyph(common) && narrowed.size() < most_alternatives &&
                std::find(narrowed.begin(), narrowed.end(), common) == narrowed.end()) {
                narrowed.push_back(common);
            }
        }
    }
    if (narrowed.empty()) {
        return false;
    }
    group.alternatives = std::move(narrowed);
    return true;
}

// How free a cell is to choose its glyph: its ways, and the pairs where each leaves a choice.
int freedom(const std::vector<cell_reading>& ways) {
    int out = 0;
    for (const cell_reading& way : ways) {
        const glyph_choices& c = way.choices;
        glyph_bits open = (c[0] & (c[1] | c[2] | c[3])) | (c[1] & (c[2] | c[3])) | (c[2] & c[3]);
        out += 1 + std::popcount(open);
    }
    return out;
}

// Drops the groups marked gone and renumbers the cells' groups.
void drop_groups(std::vector<cell_group>& groups, std::vector<std::size_t>& group_of,
                 const std::vector<bool>& gone) {
    std::vector<std::size_t> renumbered(groups.size());
    std::vector<cell_group> kept;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        renumbered[g] = kept.size();
        if (!gone[g]) {
            kept.push_back(std::move(groups[g]));
        }
    }
    groups = std::move(kept);
    for (std::size_t& g : group_of) {
        g = renumbered[g];
    }
}

// Fewer groups where the greedy choice made too many: each group in turn, the smallest
// first, is undone where every one of its cells can join another group.
void merge_groups(std::vector<cell_group>& groups, std::vector<std::size_t>& group_of,
                  const std::vector<std::vector<cell_reading>>& readings) {
    std::vector<std::vector<std::size_t>> members(groups.size());
    for (std::size_t cell = 0; cell < group_of.size(); ++cell) {
        members[group_of[cell]].push_back(cell);
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t g = 0; g < order.size(); ++g) {
        order[g] = g;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return members[a].size() < members[b].size();
    });
    std::vector<bool> gone(groups.size(), false);
    for (std::size_t undone : order) {
        std::vector<cell_group> tried = groups;
        std::vector<std::size_t> moved;
        for (std::size_t cell : members[undone]) {
            std::size_t g = 0;
            while (g < tried.size() &&
                   (g == undone || gone[g] || !join_group(tried[g], readings[cell]))) {
                ++g;
            }
            if (g == tried.size()) {
                break;
            }
            moved.push_back(g);
        }
        if (moved.size() < members[undone].size()) {
            continue;
        }
        groups = std::move(tried);
        gone[undone] = true;
        for (std::size_t k = 0; k < moved.size(); ++k) {
            group_of[members[undone][k]] = moved[k];
            members[moved[k]].push_back(members[undone][k]);
        }
        members[undone].clear();
    }
    drop_groups(groups, group_of, gone);
}

// Groups beyond the limit that the greedy choice may make, for merge_groups to undo.
constexpr int extra_groups = 16;

// The cells over the shared colours with at most `most` glyphs, nothing if that cannot be.
// Cells that show one glyph only need theirs; every other cell, the least free first, joins
// the first glyph (or group of cells still free to choose theirs) that can show it, else
// starts a group.
std::optional<glyph_screen> read_cells(const std::vector<cell_pixels>& cells,
                                       const std::array<int, 3>& shared, int most) {
    std::vector<std::vector<cell_reading>> readings;
    readings.reserve(cells.size());
    std::set<glyph_bits> needed;
    for (const cell_pixels& cell : cells) {
        readings.push_back(readings_of(cell, shared));
        const std::vector<cell_reading>& ways = readings.back();
        if (ways.size() == 1 && one_glyph(ways[0].choices)) {
            needed.insert(lowest_glyph(ways[0].choices));
        }
    }
    if (static_cast<int>(needed.size()) > most) {
        return std::nullopt;
    }
    std::vector<cell_group> groups;
    for (glyph_bits glyph : needed) {
        groups.push_back({{hires_choices(~glyph, glyph)}});
    }
    std::vector<int> cell_freedom;
    std::vector<std::size_t> order;
    for (std::size_t cell = 0; cell < readings.size(); ++cell) {
        cell_freedom.push_back(freedom(readings[cell]));
        order.push_back(cell);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return cell_freedom[a] < cell_freedom[b];
    });
    std::vector<std::size_t> group_of(readings.size());
    for (std::size_t cell : order) {
        const std::vector<cell_reading>& ways = readings[cell];
        std::size_t g = 0;
        while (g < groups.size() && !join_group(groups[g], ways)) {
            ++g;
        }
        if (g == groups.size()) {
            if (static_cast<int>(groups.size()) == most + extra_groups) {
                return std::nullopt;
            }
            cell_group group;
            for (const cell_reading& way : ways) {
                group.alternatives.push_back(way.choices);
            }
            groups.push_back(std::move(group));
        }
        group_of[cell] = g;
    }
    if (static_cast<int>(groups.size()) > most) {
        merge_groups(groups, group_of, readings);
        if (static_cast<int>(groups.size()) > most) {
            return std::nullopt;
        }
    }
    // Each group shows its plainest glyph; groups whose glyphs agree share it. Each cell
    // takes the first way that shows its group's glyph.
    glyph_screen screen;
    std::map<glyph_bits, int> code_of;
    std::vector<glyph_bits> glyph_of_group;
    for (const cell_group& group : groups) {
        glyph_bits glyph = lowest_glyph(group.alternatives[0]);
        if (code_of.try_emplace(glyph, static_cast<int>(screen.glyphs.size())).second) {
            screen.glyphs.push_back(glyph);
        }
        glyph_of_group.push_back(glyph);
    }
    for (std::size_t cell = 0; cell < group_of.size(); ++cell) {
        glyph_bits glyph = glyph_of_group[group_of[cell]];
        const std::vector<cell_reading>& ways = readings[cell];
        auto way = std::find_if(ways.begin(), ways.end(),
                                [&](const cell_reading& r) { return allows(r.choices, glyph); });
        check(way != ways.end(), "internal error: a character cell lost its glyph");
        screen.glyph_of.push_back(code_of.at(glyph));
        screen.color_of.push_back(way->color_ram);
    }
    return screen;
}

}  // namespace

std::optional<char_screen> exact_multicolor_char_screen(const indexed_image& picture, int limit) {
    if (picture.width() != screen_width || picture.height() != screen_height) {
        return std::nullopt;
    }
    std::vector<cell_pixels> cells;
    for (int cell = 0; cell < screen_cells; ++cell) {
        cells.push_back(pixels_of_cell(picture, cell));
    }
    // Shared colours that the picture does not show read every cell alike, whichever they
    // are: of such triples only the first is read.
    std::uint16_t shown_anywhere = 0;
    for (const cell_pixels& cell : cells) {
        shown_anywhere = static_cast<std::uint16_t>(shown_anywhere | cell.used);
    }
    auto reading_of = [&](const std::array<int, 3>& shared) {
        std::array<int, 3> out{};
        for (std::size_t k = 0; k < shared.size(); ++k) {
            out[k] = shown_anywhere >> shared[k] & 1 ? shared[k] : palette_size;
        }
        return out;
    };
    std::set<std::array<int, 3>> read;
    std::optional<glyph_screen> best;
    std::array<int, 3> best_shared{};
    for (int background = 0; background < palette_size; ++background) {
        for (int d022 = 0; d022 < palette_size; ++d022) {
            for (int d023 = 0; d023 < palette_size; ++d023) {
                std::array<int, 3> shared = {background, d022, d023};
                int most = best ? static_cast<int>(best->glyphs.size()) - 1 : limit;
                bool shown = most >= 1 && read.insert(reading_of(shared)).second &&
                             std::all_of(cells.begin(), cells.end(), [&](const cell_pixels& c) {
                                 return shows_over(c, shared);
                             });
                if (!shown) {
                    continue;
                }
                if (auto screen = read_cells(cells, shared, most)) {
                    best = std::move(screen);
                    best_shared = shared;
                }
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return char_screen_of(*best, char_screen_kind::multicolor,
                          {best_shared[0], best_shared[1], best_shared[2], 0});
}

}  // namespace zarnit
