/*
 * Turns a character screen into PETSCII codes, tracking the colour and reverse state that the
 * output so far has set, so that control codes appear only where a cell differs from the one
 * before.
 */
#include "formats/petscii_stream.h"

#include <array>

namespace zarnit {
namespace {

constexpr std::array<std::uint8_t, 16> color_codes = {
    0x90, 0x05, 0x1c, 0x9f, 0x9c, 0x1e, 0x1f, 0x9e, 0x81, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0x9b};
constexpr int reversed = 0x80;

}  // namespace

// The mask keeps the table index within 0-15.
std::uint8_t petscii_color_code(int color) {
    return color_codes[static_cast<std::size_t>(color & 15)];
}

// Dropping bit 7 lets callers pass reversed codes unchanged: $01 and $81 both give $41. The other
// ranges map $20 to $20, $40 to $C0 and $60 to $A0.
std::uint8_t petscii_of_screen_code(int code) {
    code &= 0x7f;
    if (code < 0x20) {
        return static_cast<std::uint8_t>(code + 0x40);
    }
    if (code < 0x40) {
        return static_cast<std::uint8_t>(code);
    }
    if (code < 0x60) {
        return static_cast<std::uint8_t>(code + 0x80);
    }
    return static_cast<std::uint8_t>(code + 0x40);
}

std::vector<std::uint8_t> petscii_stream_bytes(const char_screen& screen, font_half half) {
    std::vector<std::uint8_t> out;
    if (half == font_half::lower) {
        out.push_back(petscii_lower_case);
    }
    out.push_back(petscii_clear_screen);
    out.push_back(petscii_reverse_off);
    // No cell has colour -1, so the first cell is preceded by its colour code. The reverse flag
    // starts as false to match the reverse-off code just sent.
    int color = -1;
    bool reverse = false;
    for (int cell = 0; cell < screen_cells; ++cell) {
        int code = screen.codes[static_cast<std::size_t>(cell)];
        int cell_color = screen.colors[static_cast<std::size_t>(cell)] & 15;
        if (cell_color != color) {
            out.push_back(petscii_color_code(cell_color));
            color = cell_color;
        }
        bool cell_reverse = (code & reversed) != 0;
        if (cell_reverse != reverse) {
            out.push_back(cell_reverse ? petscii_reverse_on : petscii_reverse_off);
            reverse = cell_reverse;
        }
        out.push_back(petscii_of_screen_code(code));
    }
    return out;
}

}  // namespace zarnit
