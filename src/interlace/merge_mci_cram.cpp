#include "interlace/merge_mci_cram.h"

#include <utility>

#include "common/c64.h"
#include "common/error.h"

namespace zarnit {
namespace {

constexpr std::size_t bitmap_bytes_per_cell = 8;
// Colour sources of a cell, indexed 0 = screen high nibble, 1 = screen low nibble,
// 2 = colour RAM; the bit pair that shows source k is k + 1.
constexpr int color_ram_source = 2;
using color_sources = std::array<int, 3>;

color_sources sources_of(const frame_cell& cell) {
    return {cell.screen >> 4, cell.screen & 0x0f, cell.color_ram};
}

void swap_colors(color_sources& sources, int a, int b) {
    std::swap(sources[a], sources[b]);
}

/// Moves source `index` of the cell into the colour RAM.
frame_cell move_to_color_ram(const frame_cell& cell, color_sources sources, int index) {
    swap_colors(sources, index, color_ram_source);
    frame_cell moved;
    moved.bitmap = swap_char_colors(cell.bitmap, index + 1, color_ram_source + 1);
    moved.screen = sources[0] * 16 + sources[1];
    moved.color_ram = sources[2];
    return moved;
}

char_bitmap read_64_char(const std::vector<std::uint8_t>& bitmap, std::size_t cell) {
    char_bitmap bytes;
    for (std::size_t i = 0; i < bitmap_bytes_per_cell; ++i) {
        bytes[i] = bitmap[cell * bitmap_bytes_per_cell + i];
    }
    return bytes;
}

void write_64_char(std::vector<std::uint8_t>& bitmap, std::size_t cell, const char_bitmap& bytes) {
    for (std::size_t i = 0; i < bitmap_bytes_per_cell; ++i) {
        bitmap[cell * bitmap_bytes_per_cell + i] = bytes[i];
    }
}

}  // namespace

std::uint8_t swap_row(std::uint8_t byte, int a, int b) {
    int result = 0;
    for (int k = 0; k < 4; ++k) {
        int code = (byte >> (2 * k)) & 3;
        int swapped = code == a ? b : code == b ? a : code;
        result |= swapped << (2 * k);
    }
    return static_cast<std::uint8_t>(result);
}

char_bitmap swap_char_colors(const char_bitmap& bitmap, int a, int b) {
    char_bitmap swapped;
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        swapped[i] = swap_row(bitmap[i], a, b);
    }
    return swapped;
}

merged_cell merge_cell(const frame_cell& frame1, const frame_cell& frame2) {
    // A frame that leaves the colour RAM free (no %11 pixels) can take the other's colour.
    if (frame1.color_ram == no_color) {
        return {frame2.color_ram, frame1, frame2};
    }
    if (frame2.color_ram == no_color || frame1.color_ram == frame2.color_ram) {
        return {frame1.color_ram, frame1, frame2};
    }
    color_sources sources1 = sources_of(frame1);
    color_sources sources2 = sources_of(frame2);
    // The first colour both frames show, frame 1's sources outer, frame 2's inner.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (sources1[i] == sources2[j]) {
                merged_cell merged;
                merged.frame1 = move_to_color_ram(frame1, sources1, i);
                merged.frame2 = move_to_color_ram(frame2, sources2, j);
                merged.color_ram = merged.frame1.color_ram;
                return merged;
            }
        }
    }
    throw error("Couldn't match color ram values");
}

std::vector<std::uint8_t> merge_mci_cram(encoded_chars& frame1, encoded_chars& frame2) {
    // Cells are paired by position, so frames of different lengths would pair unrelated cells.
    std::size_t cells = frame1.color_ram.size();
    check(frame2.color_ram.size() == cells && frame1.screen.size() == cells &&
              frame2.screen.size() == cells &&
              frame1.bitmap.size() == cells * bitmap_bytes_per_cell &&
              frame2.bitmap.size() == cells * bitmap_bytes_per_cell,
          "the two frames do not hold the same number of cells");
    // Recoded into copies, so that a failing cell leaves both frames as they were.
    encoded_chars out1{frame1.bitmap, frame1.screen, {}};
    encoded_chars out2{frame2.bitmap, frame2.screen, {}};
    std::vector<std::uint8_t> color_ram;
    color_ram.reserve(cells);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        frame_cell cell1{read_64_char(frame1.bitmap, cell), frame1.screen[cell],
                         frame1.color_ram[cell]};
        frame_cell cell2{read_64_char(frame2.bitmap, cell), frame2.screen[cell],
                         frame2.color_ram[cell]};
        merged_cell merged = merge_cell(cell1, cell2);
        color_ram.push_back(static_cast<std::uint8_t>(merged.color_ram));
        out1.screen[cell] = static_cast<std::uint8_t>(merged.frame1.screen);
        out2.screen[cell] = static_cast<std::uint8_t>(merged.frame2.screen);
        write_64_char(out1.bitmap, cell, merged.frame1.bitmap);
        write_64_char(out2.bitmap, cell, merged.frame2.bitmap);
    }
    frame1.bitmap = std::move(out1.bitmap);
    frame1.screen = std::move(out1.screen);
    frame2.bitmap = std::move(out2.bitmap);
    frame2.screen = std::move(out2.screen);
    return color_ram;
}

}  // namespace zarnit
