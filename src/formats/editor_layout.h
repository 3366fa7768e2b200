#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarnit {

/// The paint programs' file formats that zarnit writes and reads.
enum class editor_format { koala, advanced_art_studio, art_studio, fli_graph, true_paint };

/// The kind of picture a format holds.
enum class editor_picture_kind { hires, multicolor, fli, mci };

/// What one stretch of an editor file holds. Whatever no block names is zero.
enum class layout_part {
    bitmap_1,               ///< frame 1 bitmap, 8000 bytes in cell order
    bitmap_2,               ///< frame 2 bitmap (MCI)
    screen_1,               ///< frame 1 screen RAM, 1000 bytes
    screen_2,               ///< frame 2 screen RAM (MCI)
    fli_screens,            ///< the eight FLI screen RAMs of 1024 bytes
    color_ram,              ///< 1000 bytes, the low nibble is the colour
    background,             ///< $D021, one byte
    line_backgrounds,       ///< $D021 for every pixel row, one byte each
    border,                 ///< $D020, one byte
    background_and_border,  ///< the background in the low nibble, the border in the high one
    frame_2_scroll,         ///< the horizontal scroll of MCI frame 2: always 1
};

/// One stretch of an editor file, at its C64 address.
struct layout_block {
    int address;
    int length;
    layout_part part;
};

/// The layout of one editor file: its load address (the file's first two bytes, low byte
/// first), its size with those two bytes, and its blocks. The writer and the reader both work
/// from these tables, so the two directions cannot drift apart.
struct editor_layout {
    editor_format format;
    const char* name;       ///< "Koala Paint"
    const char* extension;  ///< ".kla"
    editor_picture_kind kind;
    int load_address;
    int file_size;
    std::vector<layout_block> blocks;
    /// False for the variants that other tools write and zarnit only reads.
    bool written = true;
};

/// Every layout that zarnit knows: the written one of each format first, then the variants.
const std::vector<editor_layout>& editor_layouts();

/// The layout that zarnit writes for `format`.
const editor_layout& written_layout(editor_format format);

/// The format whose extension `path` ends with (".kla", ".ocp", ".art", ".bml", ".mci",
/// case ignored); false when it has none of them.
bool editor_format_of_path(const std::string& path, editor_format& format);

/// The layout whose load address and size `bytes` have, or nullptr.
const editor_layout* recognise_editor_file(const std::vector<std::uint8_t>& bytes);

}  // namespace zarnit
