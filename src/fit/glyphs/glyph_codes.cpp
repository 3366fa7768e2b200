#include "fit/glyphs/glyph_codes.h"

#include <map>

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

}  // namespace zarnit
