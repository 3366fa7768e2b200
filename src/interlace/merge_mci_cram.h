#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "encode/encoded_chars.h"

namespace zarnit {

/// The 8 bitmap bytes of one multicolor cell, four 2-bit codes per byte.
using char_bitmap = std::array<std::uint8_t, 8>;

/// One multicolor cell of one frame as its files hold it: %01 shows the screen byte's high
/// nibble, %10 its low nibble, %11 the colour RAM colour (no_color when no pixel uses %11).
struct frame_cell {
    char_bitmap bitmap{};
    int screen = 0;
    int color_ram = 0;
    friend bool operator==(const frame_cell&, const frame_cell&) = default;
};

/// Both frames' versions of a cell after they agreed on one colour RAM byte.
struct merged_cell {
    int color_ram = 0;
    frame_cell frame1;
    frame_cell frame2;
};

/// The bitmap byte with every 2-bit code equal to a replaced by b and every b by a.
std::uint8_t swap_row(std::uint8_t byte, int a, int b);

/// swap_row applied to each of the cell's bytes.
char_bitmap swap_char_colors(const char_bitmap& bitmap, int a, int b);

/// Makes both frames of a cell use the same colour RAM colour, moving a colour between a
/// screen nibble and the colour RAM where needed and recoding that frame's bitmap so that it
/// still shows the same pixels. Stops with "Couldn't match color ram values" when the frames
/// share no colour while both use the colour RAM with different colours.
merged_cell merge_cell(const frame_cell& frame1, const frame_cell& frame2);

/// Makes the two encoded frames share one colour RAM: recodes both frames' bitmaps and
/// screen RAMs cell by cell and returns the shared colour RAM. The frames' own colour RAMs
/// are left as they were. On a failure the frames are unchanged.
std::vector<std::uint8_t> merge_mci_cram(encoded_chars& frame1, encoded_chars& frame2);

}  // namespace zarnit
