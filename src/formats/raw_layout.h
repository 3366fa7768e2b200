#pragma once

#include <span>

#include "common/display_mode.h"
#include "modes/mode_table.h"

namespace zarnit {

/// What one of zarnit's raw files holds.
enum class raw_part { bitmap, screen, color_ram };

/// One raw file: the suffix after the picture's name and what it holds (of which frame).
struct raw_file_entry {
    const char* suffix;
    raw_part part;
    int frame;  ///< 0 or 1
};

/// The files of one layout in the order zarnit writes them. zarnit writes the overlay files
/// before them and the character map after them.
std::span<const raw_file_entry> raw_layout_files(raw_layout layout);

/// The layout of a picture's raw files, for every combination of options that converts.
raw_layout raw_layout_of(display_mode mode, bool interlace, bool escos);

/// The suffix of the file that holds `part` (of `frame`) in `layout`; throws when none does.
const char* raw_suffix(raw_layout layout, raw_part part, int frame = 0);

/// The files of sprite overlays (-s) and of unique cells (-u).
inline constexpr const char* overlay_sprites_suffix = "-sprites.bin";
inline constexpr const char* swap_code_suffix = "-swap.a";
inline constexpr const char* char_map_suffix = "_map.bin";

}  // namespace zarnit
