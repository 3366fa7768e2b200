// A character screen as a stream of PETSCII codes (.seq): what printing it on the machine's
// text screen shows, as the PETSCII editors read and write it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/char_screen.h"
#include "formats/font_file.h"

namespace zarnit {

inline constexpr std::uint8_t petscii_clear_screen = 0x93;
inline constexpr std::uint8_t petscii_reverse_on = 0x12;
inline constexpr std::uint8_t petscii_reverse_off = 0x92;
inline constexpr std::uint8_t petscii_lower_case = 0x0e;

/// The PETSCII control code that makes the text colour `color` (0-15).
std::uint8_t petscii_color_code(int color);

/// The PETSCII code that prints screen code `code` (0-127) with reverse off: the code the
/// keyboard types for it, which readers of these streams know (not the mirrors at $60-$7F).
std::uint8_t petscii_of_screen_code(int code);

/// The stream: for the lower-case half of the character set the code that switches the
/// machine to it (the upper-case half is the machine's own after a reset), clear screen,
/// then the 1000 cells row by row (a full row of 40 wraps to the next, so no return between
/// rows), each preceded by a colour code where its colour
/// changes and by reverse on or off where it changes (screen codes 128-255 are the reversed
/// 0-127).
std::vector<std::uint8_t> petscii_stream_bytes(const char_screen& screen, font_half half);

}  // namespace zarnit
