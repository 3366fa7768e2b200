#include "interlace/merge_mci_cram.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "common/c64.h"
#include "common/error.h"
#include "common/output_file.h"
#include "common/read_file.h"
#include "common/replace_files.h"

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

/// The six files of both frames, read whole, in the order the merge opens them.
struct frame_files {
    std::vector<std::uint8_t> color_ram1, color_ram2, screen1, screen2, bitmap1, bitmap2;
};

frame_files read_frame_files(const std::string& base_name) {
    frame_files files;
    files.color_ram1 = read_file_bytes(base_name + "1-c.bin");
    files.color_ram2 = read_file_bytes(base_name + "2-c.bin");
    files.screen1 = read_file_bytes(base_name + "1-v.bin");
    files.screen2 = read_file_bytes(base_name + "2-v.bin");
    files.bitmap1 = read_file_bytes(base_name + "1.bin");
    files.bitmap2 = read_file_bytes(base_name + "2.bin");
    // Cells are paired by position, so files of different lengths would pair unrelated
    // cells (or leave bitmaps behind): refuse them before anything is written.
    std::size_t cells = files.color_ram1.size();
    check(files.color_ram2.size() == cells && files.screen1.size() == cells &&
              files.screen2.size() == cells &&
              files.bitmap1.size() == cells * bitmap_bytes_per_cell &&
              files.bitmap2.size() == cells * bitmap_bytes_per_cell,
          base_name + ": the frame files do not hold the same number of cells");
    return files;
}

char_bitmap read_64_char(const std::vector<std::uint8_t>& bitmap, std::size_t cell) {
    char_bitmap bytes;
    for (std::size_t i = 0; i < bitmap_bytes_per_cell; ++i) {
        bytes[i] = bitmap[cell * bitmap_bytes_per_cell + i];
    }
    return bytes;
}

void write(output_file& out, int value) {
    write_int(out, value);
}

void write(output_file& out, const char_bitmap& bitmap) {
    for (std::uint8_t byte : bitmap) {
        write_int(out, byte);
    }
}

void delete_file(const std::string& path) {
    if (std::remove(path.c_str()) != 0) {
        throw error(system_message(path));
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

void merge_mci_cram(const std::string& base_name) {
    const frame_files in = read_frame_files(base_name);

    const std::string color_ram_name = base_name + "-c.bin";
    const std::string screen1_out = base_name + "1-vo.bin";
    const std::string screen2_out = base_name + "2-vo.bin";
    const std::string bitmap1_out = base_name + "1o.bin";
    const std::string bitmap2_out = base_name + "2o.bin";
    output_file color_ram(color_ram_name);
    output_file screen1(screen1_out);
    output_file screen2(screen2_out);
    output_file bitmap1(bitmap1_out);
    output_file bitmap2(bitmap2_out);

    for (std::size_t cell = 0; cell < in.color_ram1.size(); ++cell) {
        frame_cell frame1{read_64_char(in.bitmap1, cell), in.screen1[cell], in.color_ram1[cell]};
        frame_cell frame2{read_64_char(in.bitmap2, cell), in.screen2[cell], in.color_ram2[cell]};
        merged_cell merged = merge_cell(frame1, frame2);
        write(color_ram, merged.color_ram);
        write(screen1, merged.frame1.screen);
        write(screen2, merged.frame2.screen);
        write(bitmap1, merged.frame1.bitmap);
        write(bitmap2, merged.frame2.bitmap);
    }

    color_ram.close();
    bitmap1.close();
    bitmap2.close();
    screen1.close();
    screen2.close();

    // Everything is written and closed before the first frame file is touched, so a
    // failure up to here leaves the frames as they were; a failed move puts the frame files
    // already moved back. The frames' colour RAM files go last: until every move has
    // succeeded they still belong to the frame files on disk.
    replace_files({{screen1_out, base_name + "1-v.bin", &in.screen1},
                   {screen2_out, base_name + "2-v.bin", &in.screen2},
                   {bitmap1_out, base_name + "1.bin", &in.bitmap1},
                   {bitmap2_out, base_name + "2.bin", &in.bitmap2}});
    delete_file(base_name + "1-c.bin");
    delete_file(base_name + "2-c.bin");
}

}  // namespace zarnit
