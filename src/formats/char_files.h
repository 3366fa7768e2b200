// The files of a character screen: .chr (glyphs), .scr (screen codes), .col (colour RAM).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/char_screen.h"

namespace zarnit {

/// The glyphs in code order, 8 bytes each (.chr).
std::vector<std::uint8_t> glyph_file_bytes(const char_screen& screen);

/// The 1000 screen codes, row by row (.scr).
std::vector<std::uint8_t> screen_file_bytes(const char_screen& screen);

/// The 1000 colour RAM values, row by row, each in its low nibble (.col).
std::vector<std::uint8_t> color_file_bytes(const char_screen& screen);

/// The files of one character screen.
struct char_file_names {
    std::string glyphs;  ///< .chr
    std::string codes;   ///< .scr
    std::string colors;  ///< .col
};

/// The three files beside `path`: its name less a .chr, .scr or .col extension, with each
/// of them.
char_file_names char_files_beside(const std::string& path);

/// The screen that the files hold, shown as `kind` with the shared colours given. A file of
/// the wrong size, or a screen code without its glyph, ends with a message naming the file.
char_screen read_char_files(const char_file_names& names, char_screen_kind kind,
                            const std::array<int, 4>& backgrounds);

}  // namespace zarnit
