/*
 * Translates between a C64 picture and the memory-dump files of picture editors, driven by layout
 * tables that list blocks by part, address and length. Writing checks the picture against the
 * layout, fills a zeroed buffer block by block and then outputs it; reading recognises the layout
 * from the bytes and walks the same kind of block list the other way. The block functions do no
 * checking of their own, so the checks must come first. A part handled in put_block needs its
 * counterpart in take_block for files to survive a round trip.
 */
#include "formats/editor_file.h"

#include <algorithm>
#include <cstdio>

#include "common/error.h"
#include "common/output_file.h"

namespace zarnit {
namespace {

constexpr int picture_columns = screen_width / char_width;
constexpr int picture_rows = screen_height / char_height;
// 40 columns by 25 rows, 1000 cells.
constexpr int cells = picture_columns * picture_rows;
// The MCI display shows frame 2 one pixel to the right.
constexpr int frame_2_scroll_offset = 1;
// Masks a colour to its four bits; in bytes read from a file the upper half may hold anything.
constexpr int nibble = 0x0F;

const char* kind_name(editor_picture_kind kind) {
    switch (kind) {
        case editor_picture_kind::hires:
            return "hires";
        case editor_picture_kind::multicolor:
            return "multicolor";
        case editor_picture_kind::fli:
            return "FLI";
        case editor_picture_kind::mci:
            return "MCI";
    }
    return "";
}

/// The kind of editor file that can hold the picture's mode; false for none.
bool kind_of(const c64_picture& picture, editor_picture_kind& kind) {
    // This test precedes the switch because such a picture also carries an ordinary display mode,
    // which would otherwise be accepted.
    if (picture.escos) {
        return false;
    }
    switch (picture.mode) {
        case display_mode::hires:
            kind = editor_picture_kind::hires;
            // The kind is set even when sprites make the answer false, so callers must look at the
            // result before using it.
            return picture.overlay_sprites.empty();
        case display_mode::multicolor:
            kind = picture.interlace ? editor_picture_kind::mci : editor_picture_kind::multicolor;
            return true;
        case display_mode::fli:
            kind = editor_picture_kind::fli;
            return true;
        case display_mode::asslace:
            return false;
    }
    return false;
}

// The mask limits the number to four digits, so the text with "$" and its terminator takes 6 of
// the 8 bytes.
std::string hex_address(int address) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", static_cast<unsigned>(address) & 0xFFFF);
    return text;
}

/// The picture data that a block of the layout holds, or nullptr for a single value; const
/// or not as the picture is.
template <typename picture_type>
auto data_of(picture_type& picture, layout_part part) -> decltype(&picture.color_ram) {
    // Normal and FLI screens share the first frame's screen vector; only the block length tells
    // them apart. A new part that holds a vector must be added here, or it counts as a single
    // value and its size goes unchecked.
    switch (part) {
        case layout_part::bitmap_1:
            return &picture.frames[0].bitmap;
        case layout_part::bitmap_2:
            return &picture.frames[1].bitmap;
        case layout_part::screen_1:
        case layout_part::fli_screens:
            return &picture.frames[0].screen;
        case layout_part::screen_2:
            return &picture.frames[1].screen;
        case layout_part::color_ram:
            return &picture.color_ram;
        default:
            return nullptr;
    }
}

// Establishes what put_block relies on: each vector is exactly as long as its block, so copying it
// whole neither overruns the block nor leaves a gap, and colours fit in four bits. The background
// is tested only if the layout stores one, while the border must be valid for every layout.
void check_colors(const c64_picture& picture, const editor_layout& layout) {
    for (const layout_block& block : layout.blocks) {
        const std::vector<std::uint8_t>* data = data_of(picture, block.part);
        check(!data || data->size() == static_cast<std::size_t>(block.length),
              std::string("a picture whose data do not fill the blocks of ") + layout.name);
        bool background = block.part == layout_part::background ||
                          block.part == layout_part::background_and_border ||
                          block.part == layout_part::line_backgrounds;
        check(!background || (picture.frames[0].background >= 0 &&
                              picture.frames[0].background < palette_size),
              std::string("a picture without background colour for ") + layout.name);
    }
    check(picture.border >= 0 && picture.border < palette_size, "a border colour out of range");
}

// Writes one block at a file offset. It needs a picture that check_colors has accepted, because
// the vectors are copied at their own length and not at the block's.
void put_block(std::vector<std::uint8_t>& file, const c64_picture& picture,
               const layout_block& block, int offset) {
    auto at = file.begin() + offset;
    int background = picture.frames[0].background;
    switch (block.part) {
        case layout_part::color_ram:
            // The colour RAM keeps four bits; the 255 of a cell without colour RAM colour
            // becomes the 15 that the machine would show.
            std::transform(picture.color_ram.begin(), picture.color_ram.end(), at,
                           [](std::uint8_t color) { return color & nibble; });
            return;
        case layout_part::background:
            *at = static_cast<std::uint8_t>(background);
            return;
        case layout_part::line_backgrounds:
            // Per-line colours are used only if there is exactly one for each byte of the block.
            // Otherwise, as with a picture that has a single background, that colour is repeated
            // for all lines.
            if (picture.line_backgrounds.size() == static_cast<std::size_t>(block.length)) {
                std::copy(picture.line_backgrounds.begin(), picture.line_backgrounds.end(), at);
            } else {
                std::fill_n(at, block.length, static_cast<std::uint8_t>(background));
            }
            return;
        case layout_part::border:
            *at = static_cast<std::uint8_t>(picture.border);
            return;
        // The border takes the high nibble: border 14 and background 6 give 0xE6.
        case layout_part::background_and_border:
            *at = static_cast<std::uint8_t>(picture.border << 4 | background);
            return;
        case layout_part::frame_2_scroll:
            *at = frame_2_scroll_offset;
            return;
        // Only bitmaps and screens arrive here, and data_of has a vector for each of them, so the
        // pointer is not null.
        default:
            const std::vector<std::uint8_t>* data = data_of(picture, block.part);
            std::copy(data->begin(), data->end(), at);
            return;
    }
}

// Reads one block into the picture, the reverse of put_block. The block must lie wholly inside the
// file; even its first byte is fetched before the part is known.
void take_block(c64_picture& picture, const std::vector<std::uint8_t>& file,
                const layout_block& block, int offset) {
    auto from = file.begin() + offset;
    int first = file[static_cast<std::size_t>(offset)];
    switch (block.part) {
        case layout_part::color_ram:
            picture.color_ram.resize(static_cast<std::size_t>(block.length));
            std::transform(from, from + block.length, picture.color_ram.begin(),
                           [](std::uint8_t color) { return color & nibble; });
            return;
        case layout_part::background:
            picture.frames[0].background = first & nibble;
            return;
        case layout_part::line_backgrounds: {
            std::vector<std::uint8_t> lines(from, from + block.length);
            for (std::uint8_t& line : lines) {
                line &= nibble;
            }
            // The first line's colour stands for the whole picture. The per-line list is filled
            // only if some line differs, so an empty list means one uniform background, which
            // put_block expands again when writing.
            picture.frames[0].background = lines.front();
            if (std::any_of(lines.begin(), lines.end(),
                            [&](std::uint8_t line) { return line != lines.front(); })) {
                picture.line_backgrounds = lines;
            }
            return;
        }
        case layout_part::border:
            picture.border = first & nibble;
            return;
        case layout_part::background_and_border:
            picture.frames[0].background = first & nibble;
            picture.border = first >> 4;
            return;
        // The stored offset is dropped, since the picture has no field for it here and put_block
        // writes a constant.
        case layout_part::frame_2_scroll:
            return;
        case layout_part::bitmap_1:
        case layout_part::screen_1:
        case layout_part::fli_screens:
        case layout_part::bitmap_2:
        case layout_part::screen_2: {
            // Assigning also sizes the vector, which gives it the length that check_colors later
            // expects for the same layout.
            data_of(picture, block.part)->assign(from, from + block.length);
            return;
        }
    }
}

}  // namespace

// Also names the modes that no editor file can hold, because check_editor_format needs them to say
// what it refused.
std::string picture_mode_name(const c64_picture& picture) {
    if (picture.escos) {
        return picture.mode == display_mode::hires ? "ESCOS hires sprites"
                                                   : "ESCOS multicolor sprites";
    }
    switch (picture.mode) {
        case display_mode::hires:
            return picture.overlay_sprites.empty() ? "hires" : "hires with sprite overlays";
        case display_mode::multicolor:
            return picture.interlace ? "MCI" : "multicolor";
        case display_mode::fli:
            return "FLI";
        case display_mode::asslace:
            return "Asslace";
    }
    return "";
}

// Throws at the first mismatch, going from the general to the particular: mode, cell map,
// dimensions, backgrounds, then the data itself. An unsuitable mode is thus reported as such and
// not as a wrong block size.
void check_editor_format(const c64_picture& picture, editor_format format,
                         const std::string& path) {
    const editor_layout& layout = written_layout(format);
    std::string holds = path + ": " + layout.name + " files (" + layout.extension + ") hold ";
    editor_picture_kind kind = editor_picture_kind::hires;
    // The order matters: when kind_of returns false, the kind may still hold its initial hires
    // value, which would match a hires layout.
    if (!kind_of(picture, kind) || kind != layout.kind) {
        throw error(holds + kind_name(layout.kind) + " pictures, not " +
                    picture_mode_name(picture));
    }
    if (!picture.char_map.empty()) {
        throw error(holds + "every cell, not unique cells with a map");
    }
    if (picture.columns != picture_columns || picture.rows != picture_rows ||
        picture.cell_width != char_width || picture.cell_height != char_height) {
        throw error(holds + "320 x 200 pixels in cells of 8 x 8, not " +
                    std::to_string(picture.columns * picture.cell_width) + " x " +
                    std::to_string(picture.rows * picture.cell_height) + " in cells of " +
                    std::to_string(picture.cell_width) + " x " +
                    std::to_string(picture.cell_height));
    }
    // Such a file has room for one background, so two different ones could not both be kept. The
    // reader copies the stored one to both frames, which satisfies this test.
    if (kind == editor_picture_kind::mci &&
        picture.frames[0].background != picture.frames[1].background) {
        throw error(holds + "one background for both frames, not " +
                    std::to_string(picture.frames[0].background) + " and " +
                    std::to_string(picture.frames[1].background));
    }
    check_colors(picture, layout);
}

std::vector<std::uint8_t> editor_file_bytes(const c64_picture& picture, editor_format format,
                                            const std::string& path) {
    check_editor_format(picture, format, path);
    const editor_layout& layout = written_layout(format);
    // Bytes that no block covers stay zero.
    std::vector<std::uint8_t> file(static_cast<std::size_t>(layout.file_size), 0);
    file[0] = static_cast<std::uint8_t>(layout.load_address & 0xFF);
    file[1] = static_cast<std::uint8_t>(layout.load_address >> 8);
    for (const layout_block& block : layout.blocks) {
        // Block addresses are C64 memory addresses. The 2 accounts for the load address at the
        // start of the file, so a block 8000 bytes above it begins at offset 8002.
        put_block(file, picture, block, block.address - layout.load_address + 2);
    }
    return file;
}

// The bytes are complete before the output is opened, so a picture that is refused throws without
// the path having been touched.
void write_editor_file(const std::string& path, const c64_picture& picture, editor_format format) {
    std::vector<std::uint8_t> bytes = editor_file_bytes(picture, format, path);
    output_file out(path);
    for (std::uint8_t byte : bytes) {
        out.put(byte);
    }
    out.close();
}

c64_picture read_editor_file(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    const editor_layout* layout = recognise_editor_file(bytes);
    if (!layout) {
        // The address is stored low byte first, so 0x00 0x60 is shown as $6000. A file shorter
        // than two bytes has none, and the message leaves it out.
        std::string start =
            bytes.size() >= 2 ? ", load address " + hex_address(bytes[0] | bytes[1] << 8) : "";
        throw error(path +
                    ": not a Koala, Advanced Art Studio, Art Studio, FLI or TruePaint "
                    "file (" +
                    std::to_string(bytes.size()) + " bytes" + start + ")");
    }
    c64_picture picture;
    picture.columns = picture_columns;
    picture.rows = picture_rows;
    // The mode comes from the layout's kind and is set before the blocks are read, so that a
    // background block can replace the FLI default of black.
    switch (layout->kind) {
        case editor_picture_kind::hires:
            picture.mode = display_mode::hires;
            break;
        case editor_picture_kind::multicolor:
            picture.mode = display_mode::multicolor;
            break;
        case editor_picture_kind::fli:
            picture.mode = display_mode::fli;
            // Files that keep no background show black.
            picture.frames[0].background = 0;
            break;
        case editor_picture_kind::mci:
            picture.mode = display_mode::multicolor;
            picture.interlace = true;
            break;
    }
    for (const layout_block& block : layout->blocks) {
        take_block(picture, bytes, block, block.address - layout->load_address + 2);
    }
    // Has to follow the loop, since the blocks set only the first frame's background.
    if (picture.interlace) {
        picture.frames[1].background = picture.frames[0].background;
    }
    // Expects 1000 * 8 = 8000 bitmap bytes, one for each pixel row of each cell.
    check(picture.frames[0].bitmap.size() == static_cast<std::size_t>(cells) * char_height,
          "an editor layout without bitmap");
    return picture;
}

}  // namespace zarnit
