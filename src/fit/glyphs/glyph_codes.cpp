/*
 * Turns a screen of glyphs with per-cell colours into a character screen of codes, colours and row
 * bytes, and searches for such a screen that shows an indexed picture exactly. The searches try
 * one background after another, or one set of four after another for ECM, and build a glyph_screen
 * in which equal bitmaps share a number. The blank glyph is given up where that alone brings the
 * count down to the limit. The result passes through char_screen_of, which hands out the codes;
 * for ECM each cell's background choice is merged into its code afterwards. A picture that does
 * not fit yields an empty optional.
 */
#include "fit/glyphs/glyph_codes.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "common/error.h"

namespace zarnit {
namespace {

// Column 0 is the lowest bit of a row in glyph_bits but the highest in a row byte, so each row is
// mirrored: bits 0x03 (columns 0 and 1 of row 0) give rows[0] = 0x80 | 0x40 = 0xC0.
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

// A cell's colours, a bit each.
struct cell_colors {
    std::uint16_t used = 0;
};

// Pixels must be colour numbers from 0 to 15, as the 16-bit mask drops higher bits. A cell of
// colours 0 and 6 gives 0x41, and the mask's popcount is its number of colours.
cell_colors colors_of_cell(const indexed_image& picture, int left, int top) {
    cell_colors out;
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; ++x) {
            int pixel = picture.at(left + x, top + y);
            out.used = static_cast<std::uint16_t>(out.used | 1u << pixel);
        }
    }
    return out;
}

// One way an ECM cell shows its pixels.
struct ecm_cell {
    // A set bit shows `foreground`, a clear one `background`.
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
        // At most one colour remains once the background is taken out, so its lowest set bit is
        // its number: `used` 0x41 over background 0 leaves 0x40, foreground 6. With nothing left
        // the glyph is blank and the foreground merely repeats the background.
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
    // A cell with both its colours in the set gets two ways, whose glyphs are each other's
    // inverse; the caller uses this choice to share glyphs between cells.
    for (int c = 0; c < palette_size; ++c) {
        if ((used & set) >> c & 1) {
            add(c);
        }
    }
    // Without this, a cell whose single colour is outside the set would have no way at all. If its
    // colour is `first_background`, the loop above has already added the blank glyph for it.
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
    // Dropping the blank saves exactly one glyph, so it is done only when that is enough: with a
    // limit of 256, 257 glyphs become 256, but 258 would still be too many. At least one other
    // glyph must exist to take over its cells.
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
        // Numbers above the removed one move down to match the erase below. `other` is still an
        // old number and needs the same shift: if the blank is glyph 0, its cells become 1 here
        // and then 0.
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
    // -1 marks a glyph that no cell has used so far. Codes follow the order of first use, and
    // unused glyphs get none: cells with glyphs 5, 2, 5 receive codes 0, 1, 0.
    std::vector<int> code_of(screen.glyphs.size(), -1);
    for (std::size_t cell = 0; cell < screen.glyph_of.size(); ++cell) {
        auto glyph = static_cast<std::size_t>(screen.glyph_of[cell]);
        if (code_of[glyph] < 0) {
            code_of[glyph] = static_cast<int>(out.glyphs.size());
            out.glyphs.push_back(glyph_rows(screen.glyphs[glyph]));
        }
        // A code is one byte, so callers must keep the glyphs in use to 256 at most.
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
            // `background` doubles as "no other colour seen yet", so a cell of background alone
            // ends up with the blank glyph in the background's colour. A second colour besides the
            // background rules out the whole picture.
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
            // For a bitmap already known, try_emplace keeps the earlier number; for a new one,
            // size() is the index that the push_back below fills.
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
            // This must come before the limit check, so that a background just one glyph over can
            // still qualify.
            spare_blank_glyph(*screen, limit, background);
        }
        // Only strictly fewer glyphs replace the best so far, so on a tie the lowest background
        // number stays.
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

char_screen ecm_char_screen(const glyph_screen& screen, const std::array<int, 4>& backgrounds) {
    // Numbering comes first because the check below applies to the new codes, which count only
    // glyphs in use. A code of ecm_glyphs or more would run into the bits that hold the
    // background's position. `background_of` needs an entry for every cell.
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
        // A cell shows one foreground and one background, so three colours fail with every set and
        // the search need not start.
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
        // Cells of one colour always pass, since a full glyph over the set's first background can
        // show them. Passing this test also guarantees each cell at least one way, which
        // `options[0]` below relies on.
        bool fits = std::all_of(cells.begin(), cells.end(), [&](const cell_colors& c) {
            return std::popcount(c.used) < 2 || (c.used & set) != 0;
        });
        if (!fits) {
            continue;
        }
        std::array<int, 4> backgrounds{};
        // Colours are entered in ascending order, so backgrounds[0] is the set's lowest: set 0x63
        // gives 0, 1, 5, 6.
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
            // A cell with a single way forces its glyph. These are gathered over the whole screen
            // before any choice is made, so an early cell can already settle on a glyph that only
            // a later one forces.
            if (ways[static_cast<std::size_t>(cell)].size() == 1) {
                needed.insert(ways[static_cast<std::size_t>(cell)][0].bits);
            }
        }
        glyph_screen screen;
        std::map<glyph_bits, int> known;
        for (const auto& options : ways) {
            // The first way stands if none matches a glyph that is forced or already taken.
            // Choices are made once, in cell order, and are not revisited.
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
        // As `background_of` is filled, each freed cell takes its own background's colour, and the
        // last argument goes unused.
        spare_blank_glyph(screen, std::min(limit, ecm_glyphs), backgrounds[0]);
        // The first set that fits is returned without comparing glyph counts with later sets.
        if (static_cast<int>(screen.glyphs.size()) <= std::min(limit, ecm_glyphs)) {
            return ecm_char_screen(screen, backgrounds);
        }
    }
    return std::nullopt;
}

}  // namespace zarnit
