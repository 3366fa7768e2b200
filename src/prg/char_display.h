// The display program of a character screen, and its memory map, which zarnit-view reads
// back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/char_screen.h"

namespace zarnit {

/// Where the display program keeps a character screen (VIC bank 0): glyphs at $2000, screen
/// codes at $2800, the colour RAM image at $2C00, and at $0880 a table of "ZCHR", the
/// screen's kind (0 hires, 1 multicolor, 2 ECM), border, $D021-$D024, the $D016 and $D011
/// values and the number of glyphs less one.
inline constexpr int char_program_load = 0x0801;
inline constexpr int char_program_table = 0x0880;
inline constexpr int char_program_glyphs = 0x2000;
inline constexpr int char_program_codes = 0x2800;
inline constexpr int char_program_colors = 0x2c00;
/// The program file's size: the load address, then memory up to the last colour byte.
inline constexpr std::size_t char_program_size =
    2 + char_program_colors + screen_cells - char_program_load;

/// The display program of the screen with a border of `border`, assembled by `tool_dir`
/// followed by "acme" in a private temporary folder that is removed before this returns, or
/// by a signal. Failures throw messages that name `shown`, the user's file.
std::vector<std::uint8_t> make_char_display_program(const char_screen& screen, int border,
                                                    const std::string& tool_dir,
                                                    const std::string& shown);

/// Whether `program` is a display program of make_char_display_program: its size, load
/// address and the tag of its table of shared colours.
bool is_char_display_program(const std::vector<std::uint8_t>& program);

/// The character screen that a display program of make_char_display_program holds, and its
/// border; a file that is no such program is refused with a message naming it.
char_screen read_char_display_program(const std::vector<std::uint8_t>& program,
                                      const std::string& path, int& border);

}  // namespace zarnit
