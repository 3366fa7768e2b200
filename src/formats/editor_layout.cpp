/*
 * Holds the table of editor file layouts and the lookups over it. Each layout places its blocks at
 * C64 addresses, so a block's offset in the file is its address minus the load address, plus 2 for
 * the load address itself. The table is built and checked once, on the first call that needs it,
 * and the lookups return references or pointers into that one copy. Writing starts from a format
 * or a path's extension and sees only the layouts marked as written; reading starts from the
 * file's bytes and considers the variants too.
 */
#include "formats/editor_layout.h"

#include <algorithm>
#include <cctype>

#include "common/error.h"

namespace zarnit {
namespace {

using part = layout_part;

// Sizes of the machine's picture data.
constexpr int bitmap_bytes = 8000;
constexpr int screen_bytes = 1000;
// Each of the eight screens takes a full 1024 bytes here, although only 1000 of them are cells.
constexpr int fli_screen_bytes = 8 * 1024;
constexpr int picture_lines = 200;

// clang-format off
std::vector<editor_layout> make_layouts() {
    // A file size counts the two load address bytes and any gaps between blocks. Koala has no
    // gaps: 2 + 8000 + 1000 + 1000 + 1 = 10003. No two entries may share both load address and
    // size, because recognition has nothing else to tell them apart.
    return {
        {editor_format::koala, "Koala Paint", ".kla", editor_picture_kind::multicolor, 0x6000,
         10003,
         {{0x6000, bitmap_bytes, part::bitmap_1},
          {0x7F40, screen_bytes, part::screen_1},
          {0x8328, screen_bytes, part::color_ram},
          {0x8710, 1, part::background}}},
        // Readers differ on which of $4328 and $4329 holds the background, so both do; the
        // reader takes the later one, $4329, where the paint program keeps it.
        {editor_format::advanced_art_studio, "Advanced Art Studio", ".ocp",
         editor_picture_kind::multicolor, 0x2000, 10018,
         {{0x2000, bitmap_bytes, part::bitmap_1},
          {0x3F40, screen_bytes, part::screen_1},
          {0x4328, 1, part::background},
          {0x4329, 1, part::background},
          {0x4338, screen_bytes, part::color_ram}}},
        {editor_format::art_studio, "Art Studio", ".art", editor_picture_kind::hires, 0x2000, 9009,
         {{0x2000, bitmap_bytes, part::bitmap_1},
          {0x3F40, screen_bytes, part::screen_1},
          {0x4328, 1, part::border}}},
        {editor_format::fli_graph, "FLI Graph", ".bml", editor_picture_kind::fli, 0x3B00, 17474,
         {{0x3B00, picture_lines, part::line_backgrounds},
          {0x3C00, screen_bytes, part::color_ram},
          {0x4000, fli_screen_bytes, part::fli_screens},
          {0x6000, bitmap_bytes, part::bitmap_1}}},
        {editor_format::true_paint, "TruePaint", ".mci", editor_picture_kind::mci, 0x9C00, 19434,
         {{0x9C00, screen_bytes, part::screen_1},
          {0x9FE8, 1, part::background_and_border},
          {0x9FE9, 1, part::frame_2_scroll},
          {0xA000, bitmap_bytes, part::bitmap_1},
          {0xC000, bitmap_bytes, part::bitmap_2},
          {0xE000, screen_bytes, part::screen_2},
          {0xE400, screen_bytes, part::color_ram}}},
        // Art Studio files without the border byte and its padding.
        {editor_format::art_studio, "Art Studio", ".art", editor_picture_kind::hires, 0x2000, 9002,
         {{0x2000, bitmap_bytes, part::bitmap_1}, {0x3F40, screen_bytes, part::screen_1}},
         false},
        // FLI files that start with the colour RAM at $3C00 and keep no background: the
        // display programs of these files leave $D021 black.
        {editor_format::fli_graph, "FLI", ".bml", editor_picture_kind::fli, 0x3C00, 17218,
         {{0x3C00, screen_bytes, part::color_ram},
          {0x4000, fli_screen_bytes, part::fli_screens},
          {0x6000, bitmap_bytes, part::bitmap_1}},
         false},
    };
}
// clang-format on

/// The tables must describe files that hold their blocks in order, without overlap; zeros
/// may follow the last one.
void check_layout(const editor_layout& layout) {
    // Starting at the load address also rules out a first block that lies before it, which would
    // give a negative offset in the file.
    int end = layout.load_address;
    for (const layout_block& block : layout.blocks) {
        // Equality is allowed, since adjacent blocks touch: Koala's bitmap ends at $6000 + 8000 =
        // $7F40, where its screen begins. A gap passes as well.
        check(block.address >= end,
              std::string("editor layout ") + layout.name + ": blocks overlap");
        end = block.address + block.length;
    }
    // The 2 stands for the load address bytes. Art Studio ends at $4329, so 9001 + 2 = 9003 bytes
    // are needed and 6 of its 9009 are left as padding.
    check(end - layout.load_address + 2 <= layout.file_size,
          std::string("editor layout ") + layout.name + ": blocks beyond the end of the file");
}

}  // namespace

const std::vector<editor_layout>& editor_layouts() {
    // A function-local static is initialised once, even with several threads, and is not changed
    // afterwards, so pointers to its elements stay valid while the program runs.
    static const std::vector<editor_layout> layouts = [] {
        std::vector<editor_layout> made = make_layouts();
        for (const editor_layout& layout : made) {
            check_layout(layout);
        }
        return made;
    }();
    return layouts;
}

const editor_layout& written_layout(editor_format format) {
    for (const editor_layout& layout : editor_layouts()) {
        // A format can have several entries: Art Studio has one of 9009 bytes and one of 9002, and
        // the flag selects the first.
        if (layout.format == format && layout.written) {
            return layout;
        }
    }
    throw error("no written layout for an editor format");
}

bool editor_format_of_path(const std::string& path, editor_format& format) {
    std::string::size_type dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a directory, as in "out.d/picture",
    // and the file name has no extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) {
        return false;
    }
    std::string extension = path.substr(dot);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 may have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const editor_layout& layout : editor_layouts()) {
        if (layout.written && extension == layout.extension) {
            // This is the only assignment to `format`; when the result is false the caller's value
            // is unchanged.
            format = layout.format;
            return true;
        }
    }
    return false;
}

const editor_layout* recognise_editor_file(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 2) {
        return nullptr;
    }
    // The low byte comes first: 00 60 gives $6000.
    int load_address = bytes[0] | bytes[1] << 8;
    for (const editor_layout& layout : editor_layouts()) {
        // The address alone is not enough: three layouts load at $2000 and differ only in their
        // sizes of 10018, 9009 and 9002 bytes.
        if (layout.load_address == load_address &&
            static_cast<std::size_t>(layout.file_size) == bytes.size()) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace zarnit
