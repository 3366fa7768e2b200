#include "fit/glyphs/glyph_codes.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "common/error.h"
#include "fit/glyphs/multicolor_glyph_choice.h"

namespace zarnit {
namespace {

std::array<std::uint8_t, glyph_bytes> glyph_rows(glyph_bits bits) {
    std::array<std::uint8_t, glyph_bytes> rows{};
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; ++x) {
            if ((bits >> (y * char_width + x)) & 1) {
                // The leftmost pixel of a row is its byte's bit 7.
                rows[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
            }
        }
    }
    return rows;
}

// A cell's colours, a bit each, and whether each pair of its pixels is of one colour.
struct cell_colors {
    std::uint16_t used = 0;
    bool pairs_alike = true;
};

cell_colors colors_of_cell(const indexed_image& picture, int left, int top) {
    cell_colors out;
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; ++x) {
            int pixel = picture.at(left + x, top + y);
            out.used = static_cast<std::uint16_t>(out.used | 1u << pixel);
            if (x % 2 == 1 && pixel != picture.at(left + x - 1, top + y)) {
                out.pairs_alike = false;
            }
        }
    }
    return out;
}

// The one colour of `rest` that a cell may show as its own (0-7): -1 if `rest` holds more
// than one or one above 7, `multicolor_own_colors` if it is empty.
int own_color_of(std::uint16_t rest) {
    if (rest == 0) {
        return multicolor_own_colors;
    }
    for (int c = 0; c < multicolor_own_colors; ++c) {
        if (rest == 1u << c) {
            return c;
        }
    }
    return -1;
}

// The cell as the machine shows it over the shared colours: hires where it can be, else
// multicolor; nothing if neither shows it.
std::optional<std::pair<glyph_bits, int>> multicolor_cell_of(const indexed_image& picture, int left,
                                                             int top, const cell_colors& colors,
                                                             const std::array<int, 3>& shared) {
    auto without = [&](std::uint16_t used, int color) {
        return static_cast<std::uint16_t>(used & ~(1u << color));
    };
    int hires_own = own_color_of(without(colors.used, shared[0]));
    if (hires_own >= 0) {
        int own = hires_own % multicolor_own_colors;
        glyph_bits bits = 0;
        for (int y = 0; y < char_height; ++y) {
            for (int x = 0; x < char_width; ++x) {
                if (picture.at(left + x, top + y) != shared[0]) {
                    bits |= glyph_bits{1} << (y * char_width + x);
                }
            }
        }
        return std::make_pair(bits, own);
    }
    if (!colors.pairs_alike) {
        return std::nullopt;
    }
    int multicolor_own =
        own_color_of(without(without(without(colors.used, shared[0]), shared[1]), shared[2]));
    if (multicolor_own < 0) {
        return std::nullopt;
    }
    int own = multicolor_own % multicolor_own_colors;
    glyph_bits bits = 0;
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; x += 2) {
            int pixel = picture.at(left + x, top + y);
            int value = pixel == shared[0]   ? 0
                        : pixel == shared[1] ? 1
                        : pixel == shared[2] ? 2
                                             : 3;
            bits |= static_cast<glyph_bits>(value >> 1) << (y * char_width + x);
            bits |= static_cast<glyph_bits>(value & 1) << (y * char_width + x + 1);
        }
    }
    return std::make_pair(bits, own | multicolor_cell_flag);
}

std::optional<glyph_screen> multicolor_glyphs_of_picture(const indexed_image& picture,
                                                         const std::vector<cell_colors>& cells,
                                                         const std::array<int, 3>& shared) {
    glyph_screen screen;
    std::map<glyph_bits, int> known;
    for (int cell = 0; cell < screen_cells; ++cell) {
        auto shown = multicolor_cell_of(picture, cell % screen_columns * char_width,
                                        cell / screen_columns * char_height,
                                        cells[static_cast<std::size_t>(cell)], shared);
        if (!shown) {
            return std::nullopt;
        }
        auto [at, added] = known.try_emplace(shown->first, static_cast<int>(screen.glyphs.size()));
        if (added) {
            screen.glyphs.push_back(shown->first);
        }
        screen.glyph_of.push_back(at->second);
        screen.color_of.push_back(shown->second);
    }
    return screen;
}

// One way an ECM cell shows its pixels.
struct ecm_cell {
    glyph_bits bits = 0;
    int foreground = 0;
    int background = 0;
};

// The ways a cell of the colours `used` (at most two) shows over the backgrounds of `set`:
// any of its colours in the set as background, or a cell of one colour as a full glyph.
std::vector<ecm_cell> ecm_cell_ways(const indexed_image& picture, int cell, unsigned used,
                                    unsigned set, int first_background) {
    int left = cell % screen_columns * char_width;
    int top = cell / screen_columns * char_height;
    std::vector<ecm_cell> out;
    auto add = [&](int background) {
        unsigned rest = used & ~(1u << background);
        ecm_cell way;
        way.background = background;
        way.foreground = rest ? std::countr_zero(rest) : background;
        for (int y = 0; y < char_height; ++y) {
            for (int x = 0; x < char_width; ++x) {
                if (picture.at(left + x, top + y) != background) {
                    way.bits |= glyph_bits{1} << (y * char_width + x);
                }
            }
        }
        out.push_back(way);
    };
    for (int c = 0; c < palette_size; ++c) {
        if ((used & set) >> c & 1) {
            add(c);
        }
    }
    if (std::popcount(used) == 1 && (used & (1u << first_background)) == 0) {
        add(first_background);
    }
    return out;
}

// A screen over `limit` glyphs by its blank glyph alone keeps within it: a cell that shows
// the blank glyph shows any other glyph the same in its background's colour (`background`,
// or the cell's own in ECM), so those cells take the first other glyph and the blank goes.
void spare_blank_glyph(glyph_screen& screen, int limit, int background) {
    auto blank = std::find(screen.glyphs.begin(), screen.glyphs.end(), glyph_bits{0});
    if (static_cast<int>(screen.glyphs.size()) != limit + 1 || blank == screen.glyphs.end() ||
        screen.glyphs.size() < 2) {
        return;
    }
    int removed = static_cast<int>(blank - screen.glyphs.begin());
    int other = removed == 0 ? 1 : 0;
    for (std::size_t cell = 0; cell < screen.glyph_of.size(); ++cell) {
        if (screen.glyph_of[cell] == removed) {
            screen.glyph_of[cell] = other;
            screen.color_of[cell] =
                screen.background_of.empty() ? background : screen.background_of[cell];
        }
        if (screen.glyph_of[cell] > removed) {
            --screen.glyph_of[cell];
        }
    }
    screen.glyphs.erase(blank);
}

}  // namespace

char_screen hires_char_screen(const glyph_screen& screen, int background) {
    return char_screen_of(screen, char_screen_kind::hires, {background, 0, 0, 0});
}

char_screen char_screen_of(const glyph_screen& screen, char_screen_kind kind,
                           const std::array<int, 4>& backgrounds) {
    char_screen out;
    out.kind = kind;
    out.backgrounds = backgrounds;
    std::vector<int> code_of(screen.glyphs.size(), -1);
    for (std::size_t cell = 0; cell < screen.glyph_of.size(); ++cell) {
        auto glyph = static_cast<std::size_t>(screen.glyph_of[cell]);
        if (code_of[glyph] < 0) {
            code_of[glyph] = static_cast<int>(out.glyphs.size());
            out.glyphs.push_back(glyph_rows(screen.glyphs[glyph]));
        }
        out.codes[cell] = static_cast<std::uint8_t>(code_of[glyph]);
        out.colors[cell] = static_cast<std::uint8_t>(screen.color_of[cell]);
    }
    return out;
}

std::optional<glyph_screen> glyphs_of_picture(const indexed_image& picture, int background) {
    glyph_screen screen;
    std::map<glyph_bits, int> known;
    for (int top = 0; top < screen_height; top += char_height) {
        for (int left = 0; left < screen_width; left += char_width) {
            glyph_bits bits = 0;
            int color = background;
            for (int y = 0; y < char_height; ++y) {
                for (int x = 0; x < char_width; ++x) {
                    int pixel = picture.at(left + x, top + y);
                    if (pixel == background) {
                        continue;
                    }
                    if (color != background && pixel != color) {
                        return std::nullopt;
                    }
                    color = pixel;
                    bits |= glyph_bits{1} << (y * char_width + x);
                }
            }
            auto [at, added] = known.try_emplace(bits, static_cast<int>(screen.glyphs.size()));
            if (added) {
                screen.glyphs.push_back(bits);
            }
            screen.glyph_of.push_back(at->second);
            screen.color_of.push_back(color);
        }
    }
    return screen;
}

std::optional<char_screen> exact_hires_char_screen(const indexed_image& picture, int limit) {
    if (picture.width() != screen_width || picture.height() != screen_height) {
        return std::nullopt;
    }
    std::optional<glyph_screen> best;
    int best_background = 0;
    for (int background = 0; background < palette_size; ++background) {
        std::optional<glyph_screen> screen = glyphs_of_picture(picture, background);
        if (screen) {
            spare_blank_glyph(*screen, limit, background);
        }
        if (screen && static_cast<int>(screen->glyphs.size()) <= limit &&
            (!best || screen->glyphs.size() < best->glyphs.size())) {
            best = std::move(screen);
            best_background = background;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return hires_char_screen(*best, best_background);
}

std::optional<char_screen> exact_multicolor_char_screen(const indexed_image& picture, int limit) {
    if (picture.width() != screen_width || picture.height() != screen_height) {
        return std::nullopt;
    }
    std::vector<cell_colors> cells;
    for (int cell = 0; cell < screen_cells; ++cell) {
        cells.push_back(colors_of_cell(picture, cell % screen_columns * char_width,
                                       cell / screen_columns * char_height));
    }
    for (int background = 0; background < palette_size; ++background) {
        for (int d022 = 0; d022 < palette_size; ++d022) {
            for (int d023 = d022 + 1; d023 < palette_size; ++d023) {
                std::array<int, 3> shared = {background, d022, d023};
                std::optional<glyph_screen> screen =
                    multicolor_glyphs_of_picture(picture, cells, shared);
                // Colour RAM below 8 keeps a cell hires: its empty cells show any glyph
                // there in the background's colour where that is one of 0-7.
                if (screen && background < 8) {
                    spare_blank_glyph(*screen, limit, background);
                }
                if (screen && static_cast<int>(screen->glyphs.size()) <= limit) {
                    return char_screen_of(*screen, char_screen_kind::multicolor,
                                          {background, d022, d023, 0});
                }
            }
        }
    }
    return std::nullopt;
}

char_screen ecm_char_screen(const glyph_screen& screen, const std::array<int, 4>& backgrounds) {
    char_screen out = char_screen_of(screen, char_screen_kind::ecm, backgrounds);
    for (std::size_t cell = 0; cell < screen.glyph_of.size(); ++cell) {
        auto chosen = std::find(backgrounds.begin(), backgrounds.end(), screen.background_of[cell]);
        check(chosen != backgrounds.end() && out.codes[cell] < ecm_glyphs,
              "internal error: an ECM cell beyond the four backgrounds or the 64 glyphs");
        out.codes[cell] = static_cast<std::uint8_t>(out.codes[cell] | (chosen - backgrounds.begin())
                                                                          << ecm_background_shift);
    }
    return out;
}

std::optional<char_screen> exact_ecm_char_screen(const indexed_image& picture, int limit) {
    if (picture.width() != screen_width || picture.height() != screen_height) {
        return std::nullopt;
    }
    std::vector<cell_colors> cells;
    for (int cell = 0; cell < screen_cells; ++cell) {
        cell_colors colors = colors_of_cell(picture, cell % screen_columns * char_width,
                                            cell / screen_columns * char_height);
        if (std::popcount(colors.used) > 2) {
            return std::nullopt;
        }
        cells.push_back(colors);
    }
    // Every set of four backgrounds in turn; a cell of two colours needs one of them there.
    for (unsigned set = 0; set < 1u << palette_size; ++set) {
        if (std::popcount(set) != 4) {
            continue;
        }
        bool fits = std::all_of(cells.begin(), cells.end(), [&](const cell_colors& c) {
            return std::popcount(c.used) < 2 || (c.used & set) != 0;
        });
        if (!fits) {
            continue;
        }
        std::array<int, 4> backgrounds{};
        for (int c = 0, n = 0; c < palette_size; ++c) {
            if (set >> c & 1) {
                backgrounds[static_cast<std::size_t>(n++)] = c;
            }
        }
        // Each cell's ways to show it: its glyph, foreground and background. Cells with a
        // choice take a glyph that another cell needs anyway where they can.
        std::vector<std::vector<ecm_cell>> ways(screen_cells);
        std::set<glyph_bits> needed;
        for (int cell = 0; cell < screen_cells; ++cell) {
            ways[static_cast<std::size_t>(cell)] = ecm_cell_ways(
                picture, cell, cells[static_cast<std::size_t>(cell)].used, set, backgrounds[0]);
            if (ways[static_cast<std::size_t>(cell)].size() == 1) {
                needed.insert(ways[static_cast<std::size_t>(cell)][0].bits);
            }
        }
        glyph_screen screen;
        std::map<glyph_bits, int> known;
        for (const auto& options : ways) {
            const ecm_cell* chosen = &options[0];
            for (const ecm_cell& way : options) {
                if (needed.count(way.bits) || known.count(way.bits)) {
                    chosen = &way;
                    break;
                }
            }
            auto [at, added] =
                known.try_emplace(chosen->bits, static_cast<int>(screen.glyphs.size()));
            if (added) {
                screen.glyphs.push_back(chosen->bits);
            }
            screen.glyph_of.push_back(at->second);
            screen.color_of.push_back(chosen->foreground);
            screen.background_of.push_back(chosen->background);
        }
        spare_blank_glyph(screen, std::min(limit, ecm_glyphs), backgrounds[0]);
        if (static_cast<int>(screen.glyphs.size()) <= std::min(limit, ecm_glyphs)) {
            return ecm_char_screen(screen, backgrounds);
        }
    }
    return std::nullopt;
}

}  // namespace zarnit
