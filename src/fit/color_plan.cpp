/*
 * Decides which palette colours each part of the picture may use in a bitmap mode.
 * choose_shared_colors tries backgrounds or sprite colour triples against the groups of all cells
 * and returns the cheapest. plan_colors takes that list and picks a colour subset for each cell,
 * pixel row or frame. Each subset becomes a region, and region_of maps a pixel's index to its
 * region. Parallel tasks write only to slots reserved for their own cell or option; regions are
 * appended afterwards in a fixed order, so the plan does not depend on how the tasks are
 * scheduled.
 */
#include "fit/color_plan.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/c64.h"
#include "common/parallel_tasks.h"

namespace zarnit {
namespace {

// How many colours per cell are worth trying; more costs time and rarely wins.
constexpr int cell_candidates = 7;
// Backgrounds tried for the whole picture. Each one costs a pass over all groups, and the sprite
// search takes one colour more and tries triples of them: seven colours already have 35 triples.
constexpr int shared_candidates = 6;

struct cell_layout {
    int columns = 0;
    int rows = 0;
    int width = 0;  ///< in logical pixels
    int height = 0;
};

// Measured in logical pixels, as the target is: a target 160 wide with cells 4 wide has 40
// columns. The divisions round down, so pixels beyond the last whole cell belong to no cell.
cell_layout cells_of(const fit_target& target, const fit_geometry& geometry) {
    cell_layout cells;
    cells.width = geometry.logical_cell_width();
    cells.height = geometry.cell_height;
    cells.columns = target.width / cells.width;
    cells.rows = target.height / cells.height;
    return cells;
}

pixel_rect cell_rect(const cell_layout& cells, int column, int row) {
    return pixel_rect{column * cells.width, row * cells.height, cells.width, cells.height};
}

// Calls `each(column, row)` for every cell, rows of cells side by side: each cell's choice
// depends on its own pixels only.
template <typename Each>
void for_each_cell(const cell_layout& cells, Each each) {
    // Each row of cells is one task, so `each` may run for several rows at once and must write
    // only to its own cell's slots. Callers size their vectors beforehand and read them right
    // after this call.
    run_tasks(cells.rows, [&](int row) {
        for (int column = 0; column < cells.columns; ++column) {
            each(column, row);
        }
    });
}

// The pixels of a cell's groups get the regions of the choices made for them, cell by cell
// in order.
void add_regions(color_plan& plan, const std::vector<pixel_group>& groups,
                 const std::vector<color_subset>& chosen) {
    // `groups` and `chosen` run in parallel: entry i of one belongs to entry i of the other.
    // Taking the current size as the region number lets the new regions follow those already in
    // the plan.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        int region = static_cast<int>(plan.regions.size());
        plan.regions.push_back(chosen[i]);
        for (int p : groups[i].pixels) {
            plan.region_of[p] = region;
        }
    }
}

color_subset subset_of(std::initializer_list<int> colors) {
    color_subset set;
    for (int c : colors) {
        set.add(c);
    }
    return set;
}

// The mask has sixteen bits, so the colour must lie in 0 to 15. Colour 3 gives 8.
std::uint16_t bit(int color) { return static_cast<std::uint16_t>(1u << color); }

// The most frequent nearest colours of the whole picture.
std::vector<int> frequent_colors(const fit_target& target, int limit) {
    // Treats the whole picture as one group, so that the ranking used for cells also ranks colours
    // for the picture; the zero mask excludes none.
    pixel_group all;
    all.pixels.resize(target.pixels.size());
    for (std::size_t i = 0; i < all.pixels.size(); ++i) {
        all.pixels[i] = static_cast<int>(i);
    }
    return candidate_colors(target, all, limit, 0);
}

// Returns frame 1 and then frame 2. plan_interlaced relies on this order when it indexes the
// result with 0 and 1.
std::vector<pixel_group> frame_groups(const fit_target& target, const cell_layout& cells,
                                      fit_mode mode, int column, int row) {
    std::vector<pixel_group> frames;
    for (bool second : {false, true}) {
        frames.push_back(make_group(target, cell_rect(cells, column, row), [=](int x, int y) {
            return in_second_frame(mode, x, y) == second;
        }));
    }
    return frames;
}

// A group with the colours worth trying for it, worked out once.
struct candidate_group {
    pixel_group group;
    std::vector<int> candidates;
};

// Keeps the order of the list, so when total_cost shortens the result it drops colours from the
// end of the ranking.
std::vector<int> without(const std::vector<int>& colors, std::uint16_t excluded) {
    std::vector<int> kept;
    for (int c : colors) {
        if (!(excluded & bit(c))) {
            kept.push_back(c);
        }
    }
    return kept;
}

// The groups whose choices the shared colours constrain, one list per cell.
std::vector<std::vector<candidate_group>> choice_groups(const fit_target& target,
                                                    const fit_geometry& geometry, fit_mode mode) {
    cell_layout cells = cells_of(target, geometry);
    std::vector<std::vector<candidate_group>> groups;
    for (int row = 0; row < cells.rows; ++row) {
        for (int column = 0; column < cells.columns; ++column) {
            std::vector<pixel_group> parts;
            // Interlaced modes get two groups per cell because each frame picks its own colours.
            // There is no split into pixel rows, so the FLI background is judged on larger groups
            // than the rows plan_fli fits later.
            if (geometry.interlaced) {
                parts = frame_groups(target, cells, mode, column, row);
            } else {
                parts = {make_group(target, cell_rect(cells, column, row))};
            }
            std::vector<candidate_group> cell;
            for (pixel_group& part : parts) {
                // Nothing is excluded yet, because the shared colours are still unknown. The same
                // list then serves each trial, and total_cost removes the shared colours of that
                // trial.
                auto candidates = candidate_colors(target, part, cell_candidates, 0);
                cell.push_back(candidate_group{std::move(part), std::move(candidates)});
            }
            groups.push_back(std::move(cell));
        }
    }
    return groups;
}

// The error of the best choices of all groups given the shared colours, judged by nearest
// colours only: the mixing term changes the ranking of backgrounds little and costs time.
float total_cost(const fit_target& target,
                 const std::vector<std::vector<candidate_group>>& groups,
                 const color_subset& shared, int extra) {
    float total = 0;
    for (const auto& cell : groups) {
        for (const candidate_group& part : cell) {
            auto candidates = without(part.candidates, shared.mask());
            // Evens out the trials. From seven candidates, a background among them leaves six and
            // one outside leaves seven; both are cut to five. Three shared colours may leave only
            // four, which stay as they are.
            if (static_cast<int>(candidates.size()) > cell_candidates - 2) {
                candidates.resize(cell_candidates - 2);
            }
            total += best_extension(target, part.group, shared, extra, candidates, 0.0f).cost;
        }
    }
    return total;
}

// For modes where a cell's choice stands alone: the fixed colours plus up to `extra` of its own.
// The tasks fill `groups` and `chosen` by cell number, and the regions are built once all cells
// are done.
color_plan plan_per_cell(const fit_target& target, const cell_layout& cells,
                         const color_subset& fixed, int extra, float mix_weight) {
    std::vector<pixel_group> groups(static_cast<std::size_t>(cells.rows) * cells.columns);
    std::vector<color_subset> chosen(groups.size());
    for_each_cell(cells, [&](int column, int row) {
        // Cells are numbered row by row: with 40 columns, column 3 of row 2 is cell 83.
        std::size_t cell = static_cast<std::size_t>(row) * cells.columns + column;
        groups[cell] = make_group(target, cell_rect(cells, column, row));
        // The fixed colours are in every subset anyway, so leaving them out keeps the candidate
        // places for colours that add something.
        auto candidates = candidate_colors(target, groups[cell], cell_candidates, fixed.mask());
        chosen[cell] = best_extension(target, groups[cell], fixed, extra, candidates, mix_weight).set;
    });
    color_plan plan;
    // Each pixel needs a valid region number, so pixels outside the whole cells stay in region 0.
    plan.region_of.assign(target.pixels.size(), 0);
    add_regions(plan, groups, chosen);
    return plan;
}

// FLI: the cell's colour RAM colour is shared by its rows; each row adds two of its own.
color_plan plan_fli(const fit_target& target, const cell_layout& cells, int background,
                    float mix_weight) {
    // The cells are handled one after another here, since each appends its rows straight to
    // plan.regions and the region numbers come from its size.
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    // In the leftmost columns the machine shows light grey for every screen RAM colour, and
    // zarnit gives a cell colour RAM only when a row needs it: the background and light grey
    // are all that shows there as drawn.
    color_subset bug_area = subset_of({background});
    // When the background is itself this colour, the subset already holds it and needs no second
    // entry.
    if (background != fli_bug_color) {
        bug_area.add(fli_bug_color);
    }
    // This must be the first region added: the loop below gives the pixels of the leftmost columns
    // region 0.
    plan.regions.push_back(bug_area);
    for (int row = 0; row < cells.rows; ++row) {
        for (int column = 0; column < cells.columns; ++column) {
            pixel_rect rect = cell_rect(cells, column, row);
            if (column < fli_bug_columns) {
                for (int y = rect.y; y < rect.y + rect.height; ++y) {
                    for (int x = rect.x; x < rect.x + rect.width; ++x) {
                        plan.region_of[target.index(x, y)] = 0;
                    }
                }
                continue;
            }
            pixel_group cell = make_group(target, rect);
            auto candidates = candidate_colors(target, cell, cell_candidates, bit(background));
            std::vector<pixel_group> lines;
            for (int y = 0; y < rect.height; ++y) {
                lines.push_back(make_group(target, pixel_rect{rect.x, rect.y + y, rect.width, 1}));
            }
            std::vector<int> ram_options = candidates;
            // The background stands for a cell without a colour RAM colour of its own. It also
            // gives the loop below one option when the cell has no candidates besides the
            // background, so best_lines gets filled.
            ram_options.push_back(background);
            float best_cost = std::numeric_limits<float>::max();
            std::vector<color_subset> best_lines;
            for (int ram : ram_options) {
                color_subset fixed = ram == background ? subset_of({background})
                                                       : subset_of({background, ram});
                // The colour RAM colour is already fixed for the row, so it must not take one of
                // the row's two free places too. If `ram` is the background, all candidates
                // remain.
                std::vector<int> others;
                for (int c : candidates) {
                    if (c != ram) {
                        others.push_back(c);
                    }
                }
                // The colour RAM colour is judged by the sum over all rows of the cell, while each
                // row picks its other two freely. Seven candidates and eight rows make 8 x 8 = 64
                // searches per cell.
                float cost = 0;
                std::vector<color_subset> chosen;
                for (const pixel_group& line : lines) {
                    subset_choice choice =
                        best_extension(target, line, fixed, 2, others, mix_weight);
                    cost += choice.cost;
                    chosen.push_back(choice.set);
                }
                // The strict comparison keeps the earlier option on a tie, so the background,
                // tried last, wins only if it is cheaper.
                if (cost < best_cost) {
                    best_cost = cost;
                    best_lines = chosen;
                }
            }
            for (std::size_t y = 0; y < lines.size(); ++y) {
                int region = static_cast<int>(plan.regions.size());
                plan.regions.push_back(best_lines[y]);
                for (int p : lines[y].pixels) {
                    plan.region_of[p] = region;
                }
            }
        }
    }
    return plan;
}

// MCI and Asslace: each frame of a cell has the background and three colours; the two
// frames must have a colour in common, which the shared colour RAM can then hold.
color_plan plan_interlaced(const fit_target& target, const cell_layout& cells, fit_mode mode,
                           int background, float mix_weight) {
    color_subset fixed = subset_of({background});
    std::size_t count = static_cast<std::size_t>(cells.rows) * cells.columns;
    // Two slots per cell, frame 1 before frame 2: cell 5 uses slots 10 and 11.
    std::vector<pixel_group> frames(2 * count);
    std::vector<color_subset> chosen(2 * count);
    for_each_cell(cells, [&](int column, int row) {
        std::size_t first = 2 * (static_cast<std::size_t>(row) * cells.columns + column);
        pixel_group cell = make_group(target, cell_rect(cells, column, row));
        // Candidates come from the whole cell rather than from each frame, so both frames choose
        // from one list of options and can meet in a common colour.
        auto candidates = candidate_colors(target, cell, cell_candidates, bit(background));
        auto both = frame_groups(target, cells, mode, column, row);
        auto options = extensions(fixed, 3, candidates);
        std::vector<float> cost1;
        std::vector<float> cost2;
        std::vector<std::uint16_t> own_colors;  // each option's colours but the background
        // Working out each option's cost once per frame keeps the pair search cheap: 35 options
        // need 70 cost calls, though 1225 pairs are compared.
        for (const color_subset& set : options) {
            cost1.push_back(subset_cost(target, both[0], set, mix_weight));
            cost2.push_back(subset_cost(target, both[1], set, mix_weight));
            own_colors.push_back(set.mask() & static_cast<std::uint16_t>(~bit(background)));
        }
        float best = std::numeric_limits<float>::max();
        std::size_t best1 = 0;
        std::size_t best2 = 0;
        for (std::size_t i = 0; i < options.size(); ++i) {
            for (std::size_t j = 0; j < options.size(); ++j) {
                // With background 0, the options 0 1 2 3 and 0 3 4 5 have masks 14 and 56, which
                // share bit 8, colour 3. Against 0 4 5 6, mask 112, nothing is shared and the pair
                // is refused. Below four colours, colour RAM is not needed. An option paired with
                // itself passes, so a pair can be found.
                bool sharable = (own_colors[i] & own_colors[j]) != 0 || options[i].count < 4;
                if (sharable && cost1[i] + cost2[j] < best) {
                    best = cost1[i] + cost2[j];
                    best1 = i;
                    best2 = j;
                }
            }
        }
        frames[first] = std::move(both[0]);
        frames[first + 1] = std::move(both[1]);
        chosen[first] = options[best1];
        chosen[first + 1] = options[best2];
    });
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    add_regions(plan, frames, chosen);
    return plan;
}

// `extra` is the number of colours a group may add to the background. The costs are worked out in
// parallel but compared in list order, so a tie goes to the earlier colour. An empty list gives
// colour 0.
std::vector<int> choose_background(const fit_target& target, const fit_geometry& geometry,
                                   fit_mode mode, int extra) {
    auto groups = choice_groups(target, geometry, mode);
    std::vector<int> backgrounds = frequent_colors(target, shared_candidates);
    std::vector<float> costs(backgrounds.size());
    run_tasks(static_cast<int>(backgrounds.size()), [&](int i) {
        costs[i] = total_cost(target, groups, subset_of({backgrounds[i]}), extra);
    });
    int best = 0;
    float best_cost = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < backgrounds.size(); ++i) {
        if (costs[i] < best_cost) {
            best_cost = costs[i];
            best = backgrounds[i];
        }
    }
    return {best};
}

// The background and the two shared sprite colours, highest first: zarnit takes the highest
// common colour of the four-colour blocks as background and the next two as sprite colours.
std::vector<int> choose_sprite_colors(const fit_target& target, const fit_geometry& geometry) {
    auto groups = choice_groups(target, geometry, fit_mode::escos_multicolor);
    auto frequent = frequent_colors(target, shared_candidates + 1);
    // A picture with fewer than three colours cannot fill a triple, so the lowest missing palette
    // numbers are added: a list holding only 6 becomes 6, 0, 1.
    for (int c = 0; static_cast<int>(frequent.size()) < 3; ++c) {
        if (std::find(frequent.begin(), frequent.end(), c) == frequent.end()) {
            frequent.push_back(c);
        }
    }
    auto options = extensions(color_subset{}, 3, frequent);
    std::vector<float> costs(options.size());
    // The last argument lets each block add one colour of its own to the three shared ones, four
    // in all.
    run_tasks(static_cast<int>(options.size()),
              [&](int i) { costs[i] = total_cost(target, groups, options[i], 1); });
    color_subset best;
    float best_cost = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (costs[i] < best_cost) {
            best_cost = costs[i];
            best = options[i];
        }
    }
    // Only the first `count` entries of the array are in use, so the copy stops there.
    std::vector<int> colors(best.colors.begin(), best.colors.begin() + best.count);
    // Sorting through reverse iterators gives descending order: 2, 11, 5 becomes 11, 5, 2.
    std::sort(colors.rbegin(), colors.rend());
    return colors;
}

}  // namespace

// Asslace works in groups of four pixels: on even rows frame 2 has pixels 0 and 3, on odd rows
// pixels 1 and 2. In MCI it has the odd columns. check_interlaced in the conversion check splits
// pictures the same way, so the two must change together.
bool in_second_frame(fit_mode mode, int x, int y) {
    if (mode == fit_mode::asslace) {
        bool middle = x % 4 == 1 || x % 4 == 2;
        return y % 2 == 0 ? !middle : middle;
    }
    return x % 2 == 1;
}

// The length of the result depends on the mode: none for hires, three for Escos multicolor,
// otherwise one background. plan_colors expects the list made for the same mode.
std::vector<int> choose_shared_colors(const fit_target& target, const fit_geometry& geometry,
                                      fit_mode mode) {
    switch (mode) {
        case fit_mode::hires:
            return {};
        case fit_mode::escos_hires:
            return choose_background(target, geometry, mode, 1);
        case fit_mode::escos_multicolor:
            return choose_sprite_colors(target, geometry);
        case fit_mode::multicolor:
        case fit_mode::fli:
        case fit_mode::mci:
        case fit_mode::asslace:
            return choose_background(target, geometry, mode, 3);
    }
    return {};
}

color_plan plan_colors(const fit_target& target, const fit_geometry& geometry, fit_mode mode,
                       const std::vector<int>& shared_colors, float mix_weight) {
    cell_layout cells = cells_of(target, geometry);
    color_subset fixed;
    for (int c : shared_colors) {
        fixed.add(c);
    }
    color_plan plan;
    switch (mode) {
        case fit_mode::hires:
            // The number is how many colours a cell may add to the fixed ones: two in hires, which
            // has none fixed, one in the Escos modes and three in multicolor.
            plan = plan_per_cell(target, cells, fixed, 2, mix_weight);
            break;
        case fit_mode::escos_hires:
        case fit_mode::escos_multicolor:
            plan = plan_per_cell(target, cells, fixed, 1, mix_weight);
            break;
        case fit_mode::multicolor:
            plan = plan_per_cell(target, cells, fixed, 3, mix_weight);
            break;
        case fit_mode::fli:
            // at(0) throws if the list is empty, so FLI, MCI and Asslace need a background chosen
            // beforehand.
            plan = plan_fli(target, cells, shared_colors.at(0), mix_weight);
            break;
        case fit_mode::mci:
        case fit_mode::asslace:
            plan = plan_interlaced(target, cells, mode, shared_colors.at(0), mix_weight);
            break;
    }
    // Set after the switch, because the cases replace the whole plan.
    plan.shared_colors = shared_colors;
    return plan;
}

}  // namespace zarnit
