#include "encode/fli_encoder.h"

#include <optional>

#include "cells/colorset.h"
#include "common/error.h"
#include "encode/multicolor_encoder.h"

namespace zarnit {
namespace {

// An FLI row is a run of four wide (double-width) pixels; every row has its own screen RAM
// byte, so its two screen colours can change from row to row.
constexpr int row_width = 4;
constexpr int fli_screen_count = 8;
constexpr int fli_screen_size = 1024;

// Bit pairs: %00 background, %01 screen RAM high nibble, %10 low nibble, %11 colour RAM.
constexpr int code_background = 0;
constexpr int code_first = 1;
constexpr int code_second = 2;
constexpr int code_color_ram = 3;

/// The colour RAM colour: common to every row that shows exactly three colours besides the
/// background, the highest one when several are; the background when no row needs one.
int choose_fli_char_color(const c64char& pixels, int bg_color) {
    colorset candidates = colorset::all();
    for (std::size_t row = 0; row < pixels.size(); row += row_width) {
        colorset row_colors;
        for (int x = 0; x < row_width; ++x) {
            int color = pixels[row + x];
            if (color != bg_color) {
                row_colors.add(color);
            }
        }
        if (row_colors.count() == 3) {
            candidates = candidates.intersected_with(row_colors);
        }
    }
    if (candidates == colorset::all()) {
        return bg_color;
    }
    if (candidates.empty()) {
        throw error("No possible char color found!");
    }
    return candidates.listing().front();
}

/// Each row's two screen colours in order of first appearance, 0 where a row needs none.
std::vector<fli_row_pair> collect_row_pairs(const c64char& pixels, int bg_color, int char_color) {
    std::vector<fli_row_pair> pairs;
    for (std::size_t row = 0; row < pixels.size(); row += row_width) {
        std::optional<int> first;
        std::optional<int> second;
        for (int x = 0; x < row_width; ++x) {
            int color = pixels[row + x];
            if (color == bg_color || color == char_color || color == first || color == second) {
                continue;
            }
            if (!first) {
                first = color;
            } else if (!second) {
                second = color;
            } else {
                throw error("Too many colors in a single FLI row!");
            }
        }
        pairs.push_back({first.value_or(0), second.value_or(0)});
    }
    return pairs;
}

/// One bitmap byte per row, the leftmost wide pixel in bits 7-6.
std::vector<int> write_bitmap(const c64char& pixels, int bg_color, int char_color,
                              const std::vector<fli_row_pair>& pairs) {
    std::vector<int> bytes;
    for (std::size_t row = 0; row < pairs.size(); ++row) {
        int byte = 0;
        for (int x = 0; x < row_width; ++x) {
            int color = pixels[row * row_width + x];
            int code = 0;
            // The order of the tests decides the code when two sources hold the same colour.
            if (color == bg_color) {
                code = code_background;
            } else if (color == pairs[row].first) {
                code = code_first;
            } else if (color == pairs[row].second) {
                code = code_second;
            } else if (color == char_color) {
                code = code_color_ram;
            } else {
                throw error("Bad color");
            }
            byte = byte * 4 + code;
        }
        bytes.push_back(byte);
    }
    return bytes;
}

}  // namespace

std::vector<fli_row_pair> mc_fli_write(const c64char& cell, int bg_color,
                                       std::vector<std::uint8_t>& bitmap,
                                       std::vector<std::uint8_t>& color_ram) {
    // Of every horizontal pair only the left pixel counts: FLI pixels are two wide.
    c64char pixels = downsample(cell);
    check(pixels.size() % row_width == 0, "FLI cell width is not a multiple of 8 pixels");
    int char_color = choose_fli_char_color(pixels, bg_color);
    std::vector<fli_row_pair> pairs = collect_row_pairs(pixels, bg_color, char_color);
    std::vector<int> bytes = write_bitmap(pixels, bg_color, char_color, pairs);
    color_ram.push_back(static_cast<std::uint8_t>(char_color));
    for (int byte : bytes) {
        bitmap.push_back(static_cast<std::uint8_t>(byte));
    }
    return pairs;
}

std::vector<std::uint8_t> write_fli_screens(const std::vector<fli_row_pair>& pairs) {
    std::vector<std::uint8_t> screen;
    // Screen r holds row r of every cell, so pairs are taken with a stride of eight.
    for (std::size_t r = 0; r < fli_screen_count; ++r) {
        std::size_t written = 0;
        for (std::size_t k = r; k < pairs.size(); k += fli_screen_count) {
            screen.push_back(static_cast<std::uint8_t>(pairs[k].first * 16 + pairs[k].second));
            ++written;
        }
        for (; written < fli_screen_size; ++written) {
            screen.push_back(0);
        }
    }
    return screen;
}

}  // namespace zarnit
