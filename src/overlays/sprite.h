#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/c64.h"
#include "common/indexed_image.h"

namespace zarnit::Spriteoverlays {

/// Bytes of one VIC-II sprite block: 63 bytes of shape and one unused byte.
inline constexpr int sprite_block_size = 64;

/// One overlay sprite: an unexpanded 24 x 21 hardware sprite image in one colour, placed
/// over the hires bitmap with its box's top-left pixel at picture column m_x, row m_y.
class sprite {
public:
    sprite(int x, int y, int color) : m_x(x), m_y(y), c(color) {}

    int x() const { return m_x; }
    int y() const { return m_y; }
    int color() const { return c; }
    /// Takes every pixel of the sprite's colour inside its box that lies in a problem cell
    /// of the (still unmarked) picture.
    void init_from(const indexed_image& image);
    /// Marks every pixel the sprite shows with no_color in the picture.
    void remove_from(indexed_image& image) const;
    /// One more than the lowest used row of the box; 1 for an empty sprite.
    int height() const;
    /// The last picture row of the box, whatever it holds.
    int lowest_used_line() const { return m_y + sprite_height - 1; }
    /// Appends the 64-byte VIC-II sprite block.
    void dump(std::vector<std::uint8_t>& out) const;
    bool bottom_row_is_empty() const;
    /// Moves the box up one row; the shown pixels keep their picture rows.
    void pull_up();
    /// Pulls the box up while it is below `target` and its bottom row is empty.
    void pull_up_to(int target);

    int m_x;
    int m_y;
    int c;
    /// Pixel (i, j) of the box is element i + 24 j; 1 where the sprite shows its colour.
    std::array<std::uint8_t, sprite_width * sprite_height> pixels{};

private:
    static int index(int i, int j) { return i + sprite_width * j; }
    static void write_char(std::vector<std::uint8_t>& out, int value) {
        out.push_back(static_cast<std::uint8_t>(value));
    }
};

}  // namespace zarnit::Spriteoverlays
