#include "fit/plan/color_plan.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/c64.h"
#include "common/parallel_tasks.h"

namespace zarnit {
namespace {

// How many colours per cell are worth trying; more costs time and rarely wins.
constexpr int cell_candidates = 7;
constexpr int shared_candidates = 6;

struct cell_layout {
    int columns = 0;
    int rows = 0;
    int width = 0;  ///< in logical pixels
    int height = 0;
};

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

color_subset subset_of(std::initializer_list<int> colors) {
    color_subset set;
    for (int c : colors) {
        set.add(c);
    }
    return set;
}

std::uint16_t bit(int color) {
    return static_cast<std::uint16_t>(1u << color);
}

// The most frequent nearest colours of the whole picture.
std::vector<int> frequent_colors(const fit_target& target, int limit) {
    pixel_group all;
    all.pixels.resize(target.pixels.size());
    for (std::size_t i = 0; i < all.pixels.size(); ++i) {
        all.pixels[i] = static_cast<int>(i);
    }
    return candidate_colors(target, all, limit, 0);
}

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

// The groups whose choices the shared colours constrain, one list per cell.
std::vector<std::vector<candidate_group>> choice_groups(const fit_target& target,
                                                        const fit_geometry& geometry,
                                                        fit_mode mode) {
    cell_layout cells = cells_of(target, geometry);
    std::vector<std::vector<candidate_group>> groups(static_cast<std::size_t>(cells.rows) *
                                                     cells.columns);
    // A row of cells to a task: each cell's groups have their place fixed beforehand.
    run_tasks(cells.rows, [&](int row) {
        for (int column = 0; column < cells.columns; ++column) {
            std::vector<pixel_group> parts;
            if (geometry.interlaced) {
                parts = frame_groups(target, cells, mode, column, row);
            } else {
                parts = {make_group(target, cell_rect(cells, column, row))};
            }
            std::vector<candidate_group> cell;
            for (pixel_group& part : parts) {
                auto candidates = candidate_colors(target, part, cell_candidates, 0);
                cell.push_back(candidate_group{std::move(part), std::move(candidates)});
            }
            groups[static_cast<std::size_t>(row) * cells.columns + column] = std::move(cell);
        }
    });
    return groups;
}

// The error of the best choices of all groups given the shared colours, judged by nearest
// colours only: the mixing term changes the ranking of backgrounds little and costs time.
float total_cost(const fit_target& target, const std::vector<std::vector<candidate_group>>& groups,
                 const color_subset& shared, int extra) {
    float total = 0;
    std::uint16_t excluded = shared.mask();
    std::vector<int> candidates;
    for (const auto& cell : groups) {
        for (const candidate_group& part : cell) {
            candidates.clear();
            for (int c : part.candidates) {
                if (!(excluded & bit(c)) && candidates.size() < cell_candidates - 2) {
                    candidates.push_back(c);
                }
            }
            total += best_extension(target, part.group, shared, extra, candidates, 0.0f).cost;
        }
    }
    return total;
}

// Cells are planned a row of cells to a task, rows side by side: a cell's choice depends on
// its own pixels only, and its regions have their places in the plan fixed beforehand.
color_plan plan_per_cell(const fit_target& target, const cell_layout& cells,
                         const color_subset& fixed, int extra, float mix_weight) {
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    plan.regions.resize(static_cast<std::size_t>(cells.rows) * cells.columns);
    run_tasks(cells.rows, [&](int row) {
        pixel_group group;
        for (int column = 0; column < cells.columns; ++column) {
            remake_group(group, target, cell_rect(cells, column, row));
            auto candidates = candidate_colors(target, group, cell_candidates, fixed.mask());
            int region = row * cells.columns + column;
            plan.regions[region] =
                best_extension(target, group, fixed, extra, candidates, mix_weight).set;
            for (int p : group.pixels) {
                plan.region_of[p] = region;
            }
        }
    });
    return plan;
}

// The candidates a row adds to the colour RAM colour `ram` (an index into the candidates, or
// their count for the background), as masks of candidate indices in the order in which
// best_extension takes them: two of the others, or as many as there are.
std::vector<unsigned> row_picks(int count, int ram) {
    std::vector<int> others;
    for (int k = 0; k < count; ++k) {
        if (k != ram) {
            others.push_back(k);
        }
    }
    std::vector<unsigned> picks;
    for_each_pick(static_cast<int>(others.size()), 2, [&](unsigned among_others) {
        unsigned picked = 0;
        for (std::size_t i = 0; i < others.size(); ++i) {
            if (among_others & (1u << i)) {
                picked |= 1u << others[i];
            }
        }
        picks.push_back(picked);
    });
    return picks;
}

// A row whose pixels all lie this near (delta E) to one palette colour shows that colour
// alone.
constexpr float flat_row_distance = 2.5f;

// The one palette colour that all source pixels of the rectangle lie near, or no_color.
int flat_color(const fit_target& source, pixel_rect rect) {
    int color = no_color;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            int p = source.index(x, y);
            int nearest = source.nearest[p];
            if ((color != no_color && nearest != color) ||
                source.distance(p, nearest) > flat_row_distance) {
                return no_color;
            }
            color = nearest;
        }
    }
    return color;
}

// `set` without its colours after the first `fixed_count` where the rectangle's source
// pixels all show one colour the set holds: every pair of further colours then costs the
// same, and the first pair would stay although nothing in the picture asks for it; error
// diffusion then carries a neighbouring edge's error into it, a stray pixel of a colour the
// row never shows.
color_subset without_unneeded(const fit_target& source, pixel_rect rect, const color_subset& set,
                              int fixed_count) {
    int flat = flat_color(source, rect);
    if (flat == no_color || !set.contains(flat)) {
        return set;
    }
    color_subset kept;
    for (int k = 0; k < set.count; ++k) {
        if (k < fixed_count || set.colors[k] == flat) {
            kept.add(set.colors[k]);
        }
    }
    return kept;
}

// FLI: the cell's colour RAM colour is shared by its rows; each row adds two of its own.
// `source` is the picture the colours are to show, `target` what they are chosen for (the
// source, or what a dithering aimed at).
color_plan plan_fli(const fit_target& target, const fit_target& source, const cell_layout& cells,
                    int background, float mix_weight) {
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    // In the leftmost columns the machine shows light grey for every screen RAM colour, and
    // zarnit gives a cell colour RAM only when a row needs it: the background and light grey
    // are all that shows there as drawn.
    color_subset bug_area = subset_of({background});
    if (background != fli_bug_color) {
        bug_area.add(fli_bug_color);
    }
    plan.regions.push_back(bug_area);
    // Per count of candidates and colour RAM option, the candidates each row may add.
    std::vector<std::vector<std::vector<unsigned>>> picks(cell_candidates + 1);
    for (int count = 0; count <= cell_candidates; ++count) {
        for (int ram = 0; ram <= count; ++ram) {
            picks[count].push_back(row_picks(count, ram));
        }
    }
    // The bug area's pixels keep region 0; every other cell has a region for each row.
    int own_columns = std::max(cells.columns - fli_bug_columns, 0);
    plan.regions.resize(1 + static_cast<std::size_t>(cells.rows) * own_columns * cells.height);
    run_tasks(cells.rows, [&](int row) {
        // Per row, the cost of each set it may take, by which candidates the set holds besides
        // the background: {background, ram, a, b} is one set whichever of ram, a and b the
        // colour RAM gives, and its cost does not depend on the order of its colours.
        std::vector<std::vector<float>> costs(cells.height);
        pixel_group cell;
        std::vector<pixel_group> lines(cells.height);
        std::vector<unsigned> chosen(cells.height);
        std::vector<unsigned> best_lines(cells.height);
        for (int column = fli_bug_columns; column < cells.columns; ++column) {
            pixel_rect rect = cell_rect(cells, column, row);
            remake_group(cell, target, rect);
            auto candidates = candidate_colors(target, cell, cell_candidates, bit(background));
            int count = static_cast<int>(candidates.size());
            for (int y = 0; y < rect.height; ++y) {
                remake_group(lines[y], target, pixel_rect{rect.x, rect.y + y, rect.width, 1});
                // With a colour RAM colour of its own a row holds the background and up to
                // three candidates; with the background in the colour RAM, up to two.
                extension_costs_up_to(target, lines[y], subset_of({background}), 3, candidates,
                                      mix_weight, costs[y]);
            }
            // Each candidate in turn as the colour RAM colour, then the background.
            float best_cost = std::numeric_limits<float>::max();
            int best_ram = count;
            for (int ram = 0; ram <= count; ++ram) {
                unsigned ram_bit = ram < count ? 1u << ram : 0u;
                const std::vector<unsigned>& ram_picks = picks[count][ram];
                float cost = 0;
                for (int y = 0; y < rect.height; ++y) {
                    float line_best = std::numeric_limits<float>::max();
                    for (unsigned picked : ram_picks) {
                        float set_cost = costs[y][ram_bit | picked];
                        if (set_cost < line_best) {
                            line_best = set_cost;
                            chosen[y] = picked;
                        }
                    }
                    cost += line_best;
                }
                if (cost < best_cost) {
                    best_cost = cost;
                    best_ram = ram;
                    best_lines = chosen;
                }
            }
            for (int y = 0; y < rect.height; ++y) {
                // The colours in the order the choice lists them: the background, the colour
                // RAM colour, then the row's own in the candidates' order.
                color_subset set = subset_of({background});
                if (best_ram < count) {
                    set.add(candidates[best_ram]);
                }
                int fixed_count = set.count;
                for (int k = 0; k < count; ++k) {
                    if (best_lines[y] & (1u << k)) {
                        set.add(candidates[k]);
                    }
                }
                set = without_unneeded(source, pixel_rect{rect.x, rect.y + y, rect.width, 1}, set,
                                       fixed_count);
                int region = 1 + (row * own_columns + column - fli_bug_columns) * cells.height + y;
                plan.regions[region] = set;
                for (int p : lines[y].pixels) {
                    plan.region_of[p] = region;
                }
            }
        }
    });
    return plan;
}

// MCI and Asslace: each frame of a cell has the background and three colours; the two
// frames must have a colour in common, which the shared colour RAM can then hold.
color_plan plan_interlaced(const fit_target& target, const cell_layout& cells, fit_mode mode,
                           int background, float mix_weight) {
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    color_subset fixed = subset_of({background});
    plan.regions.resize(2 * static_cast<std::size_t>(cells.rows) * cells.columns);
    run_tasks(cells.rows, [&](int row) {
        pixel_group cell;
        std::array<pixel_group, 2> frames;
        std::array<std::vector<float>, 2> frame_costs;
        std::vector<float> cost1;
        std::vector<float> cost2;
        std::vector<unsigned> picks;
        for (int column = 0; column < cells.columns; ++column) {
            pixel_rect rect = cell_rect(cells, column, row);
            remake_group(cell, target, rect);
            auto candidates = candidate_colors(target, cell, cell_candidates, bit(background));
            for (int frame = 0; frame < 2; ++frame) {
                remake_group(frames[frame], target, rect, [=](int x, int y) {
                    return in_second_frame(mode, x, y) == (frame == 1);
                });
            }
            extension_costs(target, frames[0], fixed, 3, candidates, mix_weight, frame_costs[0]);
            extension_costs(target, frames[1], fixed, 3, candidates, mix_weight, frame_costs[1]);
            // The options in the order of the candidates, each by which candidates it holds.
            int count = static_cast<int>(candidates.size());
            picks.clear();
            cost1.clear();
            cost2.clear();
            for_each_pick(count, 3, [&](unsigned picked) {
                picks.push_back(picked);
                cost1.push_back(frame_costs[0][picked]);
                cost2.push_back(frame_costs[1][picked]);
            });
            // With fewer than three candidates the colour RAM may hold the background.
            bool always_sharable = count < 3;
            float lowest2 = *std::min_element(cost2.begin(), cost2.end());
            float best = std::numeric_limits<float>::max();
            std::size_t best1 = 0;
            std::size_t best2 = 0;
            for (std::size_t i = 0; i < picks.size(); ++i) {
                if (!(cost1[i] + lowest2 < best)) {
                    continue;  // no second frame makes this one win
                }
                for (std::size_t j = 0; j < picks.size(); ++j) {
                    bool sharable = always_sharable || (picks[i] & picks[j]) != 0;
                    if (sharable && cost1[i] + cost2[j] < best) {
                        best = cost1[i] + cost2[j];
                        best1 = i;
                        best2 = j;
                    }
                }
            }
            for (int frame = 0; frame < 2; ++frame) {
                int region = 2 * (row * cells.columns + column) + frame;
                plan.regions[region] =
                    extended(fixed, candidates, picks[frame == 0 ? best1 : best2]);
                for (int p : frames[frame].pixels) {
                    plan.region_of[p] = region;
                }
            }
        }
    });
    return plan;
}

// The first of the options of the lowest cost, or `count` when there are none: the options
// are judged side by side, then taken in their order.
template <typename Cost>
std::size_t cheapest(std::size_t count, Cost cost_of) {
    std::vector<float> costs(count);
    run_tasks(static_cast<int>(count), [&](int i) { costs[i] = cost_of(i); });
    std::size_t best = count;
    float best_cost = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < count; ++i) {
        if (costs[i] < best_cost) {
            best_cost = costs[i];
            best = i;
        }
    }
    return best;
}

std::vector<int> choose_background(const fit_target& target, const fit_geometry& geometry,
                                   fit_mode mode, int extra) {
    auto groups = choice_groups(target, geometry, mode);
    std::vector<int> backgrounds = frequent_colors(target, shared_candidates);
    std::size_t best = cheapest(backgrounds.size(), [&](std::size_t i) {
        return total_cost(target, groups, subset_of({backgrounds[i]}), extra);
    });
    return {best < backgrounds.size() ? backgrounds[best] : 0};
}

// The background and the two shared sprite colours, highest first: zarnit takes the highest
// common colour of the four-colour blocks as background and the next two as sprite colours.
std::vector<int> choose_sprite_colors(const fit_target& target, const fit_geometry& geometry) {
    auto groups = choice_groups(target, geometry, fit_mode::escos_multicolor);
    auto frequent = frequent_colors(target, shared_candidates + 1);
    for (int c = 0; static_cast<int>(frequent.size()) < 3; ++c) {
        if (std::find(frequent.begin(), frequent.end(), c) == frequent.end()) {
            frequent.push_back(c);
        }
    }
    auto options = extensions(color_subset{}, 3, frequent);
    std::size_t cheapest_option = cheapest(
        options.size(), [&](std::size_t i) { return total_cost(target, groups, options[i], 1); });
    color_subset best =
        cheapest_option < options.size() ? options[cheapest_option] : color_subset{};
    std::vector<int> colors(best.colors.begin(), best.colors.begin() + best.count);
    std::sort(colors.rbegin(), colors.rend());
    return colors;
}

}  // namespace

bool in_second_frame(fit_mode mode, int x, int y) {
    if (mode == fit_mode::asslace) {
        bool middle = x % 4 == 1 || x % 4 == 2;
        return y % 2 == 0 ? !middle : middle;
    }
    return x % 2 == 1;
}

std::vector<int> choose_shared_colors(const fit_target& target, const fit_geometry& geometry,
                                      fit_mode mode) {
    switch (mode) {
        case fit_mode::hires:
            return {};
        case fit_mode::escos_hires:
        case fit_mode::chars_hires:
        case fit_mode::chars_multicolor:
        case fit_mode::ecm:
        case fit_mode::petscii:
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
                       const std::vector<int>& shared_colors, float mix_weight,
                       const fit_target* source) {
    cell_layout cells = cells_of(target, geometry);
    color_subset fixed;
    for (int c : shared_colors) {
        fixed.add(c);
    }
    color_plan plan;
    switch (mode) {
        case fit_mode::hires:
            plan = plan_per_cell(target, cells, fixed, 2, mix_weight);
            break;
        case fit_mode::escos_hires:
        case fit_mode::escos_multicolor:
        case fit_mode::chars_hires:
        case fit_mode::chars_multicolor:
        case fit_mode::ecm:
        case fit_mode::petscii:
            plan = plan_per_cell(target, cells, fixed, 1, mix_weight);
            break;
        case fit_mode::multicolor:
            plan = plan_per_cell(target, cells, fixed, 3, mix_weight);
            break;
        case fit_mode::fli:
            plan = plan_fli(target, source != nullptr ? *source : target, cells,
                            shared_colors.at(0), mix_weight);
            break;
        case fit_mode::mci:
        case fit_mode::asslace:
            plan = plan_interlaced(target, cells, mode, shared_colors.at(0), mix_weight);
            break;
    }
    plan.shared_colors = shared_colors;
    return plan;
}

}  // namespace zarnit
