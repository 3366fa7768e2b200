/*
 * Tests whether a picture in palette colours meets the colour rules of a mode, and reports the
 * first failure with the backgrounds found so far. The picture is cut into cells, each a flat list
 * of colours row by row. The checks then narrow a set of possible backgrounds by intersecting it
 * with the colours of the cells that have no place to spare. MCI and Asslace pictures are first
 * split into two frames, each checked as multicolor, and the frames are then compared. An empty
 * failure text means that the picture passed.
 */
#include "fit/conversion_check.h"

#include <array>
#include <string>

#include "cells/colorset.h"

namespace zarnit {
namespace {

using cell = std::vector<int>;

// Look at `failure` first: when it is set, `cells` is empty.
struct cut_result {
    std::vector<cell> cells;
    std::string failure;
};

// Pixel x, y of a cell ends up at index y * width + x, which the row loops of the checks depend
// on. Height is tested before width, so a picture wrong in both reports its height.
cut_result cut_cells(const indexed_image& picture, int width, int height) {
    cut_result result;
    if (picture.height() % height != 0) {
        result.failure = "Height is not a multiple of " + std::to_string(height);
        return result;
    }
    if (picture.width() % width != 0) {
        result.failure = "Width is not a multiple of " + std::to_string(width);
        return result;
    }
    for (int y0 = 0; y0 < picture.height(); y0 += height) {
        for (int x0 = 0; x0 < picture.width(); x0 += width) {
            cell c;
            for (int y = y0; y < y0 + height; ++y) {
                for (int x = x0; x < x0 + width; ++x) {
                    c.push_back(picture.at(x, y));
                }
            }
            result.cells.push_back(std::move(c));
        }
    }
    return result;
}

// Keeps the left pixel of each pair. Stepping through the flat list by two works because the cells
// passed in are an even number of pixels wide: 64 entries become 32.
cell left_pixels(const cell& c) {
    cell half;
    for (std::size_t i = 0; i < c.size(); i += 2) {
        half.push_back(c[i]);
    }
    return half;
}

// The cell rule of the background search: four-colour cells must share a colour.
std::string search_cells(const std::vector<cell>& cells, colorset& candidates) {
    // Cells with fewer than four colours put no limit on the background. Cells with 0 1 2 3 and 0
    // 3 5 6 leave 0 and 3; a further cell with 1 2 5 6 leaves none and fails. After success the
    // set is not empty, so callers may take its first entry.
    candidates = colorset::all();
    for (const cell& c : cells) {
        colorset colors = get_colors(c);
        if (colors.count() == 4) {
            candidates = candidates.intersected_with(colors);
            if (candidates.empty()) {
                return "Can't find background color!";
            }
        } else if (colors.count() > 4) {
            return "Too many colors in a single char!";
        }
    }
    return "";
}

// A multicolor frame: the search, then what each cell puts into its colour sources
// (screen high nibble, low nibble, colour RAM or no_color).
struct mc_frame {
    // When this is empty, `sources` has one entry per cell, in the order of the cells.
    std::string failure;
    int background = 0;
    std::vector<std::array<int, 3>> sources;
};

// With a forced background (not no_color) there is no search; the encoder then shows every
// four-colour cell without it wrongly, so that is a failure here.
mc_frame encode_multicolor(const std::vector<cell>& cells, int forced_background) {
    mc_frame frame;
    colorset candidates;
    frame.failure = search_cells(cells, candidates);
    if (!frame.failure.empty()) {
        return frame;
    }
    // A forced background passes only if it is in each four-colour cell. The search has already
    // run at this point, so its own failures are reported first.
    if (forced_background != no_color && !candidates.contains(forced_background)) {
        frame.failure =
            "A four-colour cell lacks the background " + std::to_string(forced_background);
        return frame;
    }
    frame.background =
        forced_background != no_color ? forced_background : candidates.listing().front();
    // The search looked at all pixels, but a multicolor pixel is two wide, so the sources are
    // taken from the left pixel of each pair only.
    for (const cell& c : cells) {
        colorset colors = get_colors(left_pixels(c));
        if (colors.count() > 4) {
            frame.failure = "Too many colors after downsampling";
            return frame;
        }
        colors.remove(frame.background);
        auto list = colors.listing();
        std::array<int, 3> source{0, 0, no_color};
        // At most three colours are left here, since a cell with four has the background among
        // them. With background 0, a cell of 0, 2 and 7 fills the two screen sources and leaves
        // the third at no_color; only a third colour goes to colour RAM.
        if (list.size() >= 1 && list.size() <= 3) {
            source[0] = list[0];
        }
        if (list.size() >= 2 && list.size() <= 3) {
            source[1] = list[1];
        }
        if (list.size() == 3) {
            source[2] = list[2];
        }
        frame.sources.push_back(source);
    }
    return frame;
}

// Hires has no shared background, so each cell stands alone and success returns no backgrounds.
conversion_outcome check_hires(const std::vector<cell>& cells) {
    for (const cell& c : cells) {
        if (get_colors(c).count() > 2) {
            return {"Too many colors!", {}};
        }
    }
    return {};
}

conversion_outcome check_fli(const std::vector<cell>& cells) {
    colorset candidates = colorset::all();
    for (const cell& c : cells) {
        // The rule holds for each row of eight pixels, not for the cell. Only rows with exactly
        // four colours narrow the background.
        for (std::size_t row = 0; row + 8 <= c.size(); row += 8) {
            colorset colors = get_colors(cell(c.begin() + row, c.begin() + row + 8));
            if (colors.count() == 4) {
                candidates = candidates.intersected_with(colors);
            }
        }
    }
    if (candidates.empty()) {
        return {"Too few possible bgcolors found!\n", {}};
    }
    int background = candidates.listing().front();
    for (const cell& c : cells) {
        cell half = left_pixels(c);
        std::vector<colorset> rows;
        colorset ram_candidates = colorset::all();
        for (std::size_t row = 0; row + 4 <= half.size(); row += 4) {
            colorset colors = get_colors(cell(half.begin() + row, half.begin() + row + 4));
            colors.remove(background);
            rows.push_back(colors);
            // Screen RAM gives a row two colours besides the background, so a row with three needs
            // one of them from colour RAM, which all rows of the cell share.
            if (colors.count() == 3) {
                ram_candidates = ram_candidates.intersected_with(colors);
            }
        }
        if (ram_candidates.empty()) {
            return {"No possible char color found!", {background}};
        }
        // The set is still full only if no row had three colours; the background then stands for
        // "not needed". Rows 1 2 3 and 2 5 6 leave colour 2, and then 1 3 and 5 6 for their own
        // screen RAM.
        int ram = ram_candidates == colorset::all() ? background : ram_candidates.listing().front();
        for (colorset colors : rows) {
            colors.remove(ram);
            // Also catches rows the search passed over: a row of eight with more than four colours
            // may still have four besides the background after halving.
            if (colors.count() > 2) {
                return {"Too many colors in an FLI row", {background}};
            }
        }
    }
    return {"", {background}};
}

// MCI and Asslace: rearrange, split into two frames of doubled pixels, encode each frame,
// then merge: both frames' colour sources need a common colour where both use colour RAM.
conversion_outcome check_interlaced(const indexed_image& picture, fit_mode mode,
                                    int forced_background) {
    // A copy, because the swaps below move pixels and the caller's picture must stay as it is.
    indexed_image arranged = picture;
    if (mode == fit_mode::asslace) {
        for (int y = 0; y < arranged.height(); ++y) {
            for (int x = 0; x + 3 < arranged.width(); x += 4) {
                auto swap = [&](int a, int b) {
                    int va = arranged.at(a, y);
                    arranged.set(a, y, arranged.at(b, y));
                    arranged.set(b, y, va);
                };
                swap(x + 2, x + 3);
                // On even rows the second swap of x + 2 and x + 3 undoes the first, so a b c d
                // becomes b a c d; odd rows become a b d c. The pixels of frame 1 then stand in
                // the even columns, as MCI has them, and one split serves both modes.
                if (y % 2 == 0) {
                    swap(x, x + 1);
                    swap(x + 2, x + 3);
                }
            }
        }
    }
    cut_result cut = cut_cells(arranged, char_width, char_height);
    if (!cut.failure.empty()) {
        return {cut.failure, {}};
    }
    std::array<std::vector<cell>, 2> frames;
    for (const cell& c : cut.cells) {
        cell first;
        cell second;
        // Doubling each pixel keeps the frames' cells at full width, as encode_multicolor expects:
        // 1 2 3 4 becomes 1 1 3 3 in frame 1 and 2 2 4 4 in frame 2.
        for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
            first.insert(first.end(), {c[i], c[i]});
            second.insert(second.end(), {c[i + 1], c[i + 1]});
        }
        frames[0].push_back(first);
        frames[1].push_back(second);
    }
    mc_frame one = encode_multicolor(frames[0], forced_background);
    if (!one.failure.empty()) {
        return {one.failure, {}};
    }
    mc_frame two = encode_multicolor(frames[1], forced_background);
    if (!two.failure.empty()) {
        // Frame 1 has passed by now, so its background is reported with the failure of frame 2.
        return {two.failure, {one.background}};
    }
    conversion_outcome outcome{"", {one.background, two.background}};
    for (std::size_t k = 0; k < one.sources.size(); ++k) {
        const auto& t1 = one.sources[k];
        const auto& t2 = two.sources[k];
        // Colour RAM is shared by both frames, so they clash only when both use it and want
        // different colours.
        if (t1[2] == no_color || t2[2] == no_color || t1[2] == t2[2]) {
            continue;
        }
        bool matched = false;
        // Any common colour will do, as a frame can move it to colour RAM: 1 2 3 and 3 5 6 agree
        // on 3, while 1 2 3 and 4 5 6 fail. Both cells have three real colours here, so the zeros
        // that fill unused sources cannot match by accident.
        for (int i = 0; i < 3 && !matched; ++i) {
            for (int j = 0; j < 3 && !matched; ++j) {
                matched = t1[i] == t2[j];
            }
        }
        if (!matched) {
            outcome.failure = "Couldn't match color ram values";
            return outcome;
        }
    }
    return outcome;
}

conversion_outcome check_escos_hires(const std::vector<cell>& blocks) {
    colorset candidates = colorset::all();
    for (const cell& c : blocks) {
        colorset colors = get_colors(c);
        // Only blocks of exactly two colours narrow the background. Blocks with more are passed
        // over here and refused in the second loop, so a missing common background is reported
        // before them.
        if (colors.count() == 2) {
            candidates = candidates.intersected_with(colors);
        }
    }
    if (candidates.empty()) {
        return {"Too few possible bgcolors found!\n", {}};
    }
    int background = candidates.listing().front();
    for (const cell& c : blocks) {
        if (get_colors(c).count() > 2) {
            return {"Too many colors!", {background}};
        }
    }
    return {"", {background}};
}

conversion_outcome check_escos_multicolor(const std::vector<cell>& blocks) {
    colorset candidates = colorset::all();
    for (const cell& c : blocks) {
        colorset colors = get_colors(c);
        if (colors.count() >= 5) {
            return {"Too many colors in a sprite block", {}};
        }
        if (colors.count() == 4) {
            candidates = candidates.intersected_with(colors);
        }
    }
    auto list = candidates.listing();
    // Three colours must be common to all four-colour blocks: the background and the two shared
    // sprite colours. Blocks 0 1 2 3 and 0 1 2 7 leave just enough, while 0 1 2 3 and 0 1 6 7
    // leave two and fail.
    if (list.size() < 3) {
        return {"Too few possible bgcolors found!\n", {}};
    }
    return {"", {list[0], list[1], list[2]}};
}

}  // namespace

// Holds both frames to one given background, where check_conversion lets each frame find its own.
conversion_outcome check_interlaced_conversion(const indexed_image& picture, fit_mode mode,
                                               int background) {
    return check_interlaced(picture, mode, background);
}

conversion_outcome check_conversion(const indexed_image& picture, fit_mode mode) {
    // These modes leave early because their pixels must be rearranged and split before the rules
    // for cells apply; check_interlaced does its own cutting.
    if (mode == fit_mode::mci || mode == fit_mode::asslace) {
        return check_interlaced(picture, mode, no_color);
    }
    bool escos = mode == fit_mode::escos_hires || mode == fit_mode::escos_multicolor;
    cut_result cut = cut_cells(picture, escos ? sprite_width : char_width,
                               escos ? sprite_height : char_height);
    if (!cut.failure.empty()) {
        return {cut.failure, {}};
    }
    switch (mode) {
        case fit_mode::hires:
            return check_hires(cut.cells);
        case fit_mode::multicolor: {
            mc_frame frame = encode_multicolor(cut.cells, no_color);
            if (!frame.failure.empty()) {
                return {frame.failure, {}};
            }
            return {"", {frame.background}};
        }
        case fit_mode::fli:
            return check_fli(cut.cells);
        case fit_mode::escos_hires:
            return check_escos_hires(cut.cells);
        case fit_mode::escos_multicolor:
            return check_escos_multicolor(cut.cells);
        // Already answered at the top of the function; the cases only complete the switch.
        case fit_mode::mci:
        case fit_mode::asslace:
            break;
    }
    return {};
}

}  // namespace zarnit
