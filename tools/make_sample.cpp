// Draws the bundled sample picture: a sunset over a grid floor under the name "ZARNIT".
// The picture keeps the hires rule of the machine: every 8 x 8 cell holds at most two
// palette colours, so all of it survives the conversion unchanged.
//
// Usage: zarnit-sample output.png
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/c64.h"
#include "common/error.h"
#include "common/indexed_image.h"
#include "picture/png_writer.h"

namespace zarnit {
namespace {

// Palette indices by name.
constexpr int black = 0, white = 1, cyan = 3, purple = 4, blue = 6, yellow = 7, orange = 8,
              brown = 9, light_red = 10, dark_grey = 11, grey = 12, light_blue = 14,
              light_grey = 15;

constexpr int columns = screen_width / char_width;
constexpr int rows = screen_height / char_height;
constexpr int horizon_y = 136;
constexpr int sun_color = yellow;

// Ordered dithering: a pixel takes the second colour when its threshold lies below `share`.
constexpr std::array<std::array<int, 4>, 4> bayer = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

int dither(int x, int y, int first, int second, double share) {
    return (bayer[y % 4][x % 4] + 0.5) / 16.0 < share ? second : first;
}

/// A well-stirred hash, so the stars fall in no visible pattern.
std::uint32_t mix(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

/// One band of the sky: from `top` to `bottom` colour over `cell_rows` rows of cells.
struct gradient_band {
    int top;
    int bottom;
    int cell_rows;
};

/// Dithered bands, each a whole number of cell rows, so no cell mixes two bands.
void draw_gradient(indexed_image& image, int first_cell_row,
                   const std::vector<gradient_band>& bands) {
    int y0 = first_cell_row * char_height;
    for (const gradient_band& band : bands) {
        int height = band.cell_rows * char_height;
        for (int y = y0; y < y0 + height; ++y) {
            double share = (y - y0 + 0.5) / height;
            for (int x = 0; x < screen_width; ++x) {
                image.set(x, y, dither(x, y, band.top, band.bottom, share));
            }
        }
        y0 += height;
    }
}

/// One star in some of the night cells above the sky, each star a single colour.
void draw_stars(indexed_image& image, int cell_rows) {
    constexpr std::array<int, 4> star_colors = {white, light_grey, grey, cyan};
    for (int row = 0; row < cell_rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::uint32_t h = mix(static_cast<std::uint32_t>(row * columns + column + 1));
            if (h % 3 != 0) {
                continue;
            }
            int x = column * char_width + static_cast<int>((h >> 4) % 6) + 1;
            int y = row * char_height + static_cast<int>((h >> 8) % 6) + 1;
            int color = star_colors[(h >> 12) % star_colors.size()];
            image.set(x, y, color);
            if ((h >> 16) % 5 == 0) {
                image.set(x - 1, y, color);
                image.set(x + 1, y, color);
                image.set(x, y - 1, color);
                image.set(x, y + 1, color);
            }
        }
    }
}

/// The letters of the name, one font pixel per cell, five cells high.
const std::vector<std::vector<std::string>> logo_letters = {
    {"1111", "0001", "0110", "1000", "1111"},  // Z
    {"0110", "1001", "1111", "1001", "1001"},  // A
    {"1110", "1001", "1110", "1010", "1001"},  // R
    {"1001", "1101", "1011", "1001", "1001"},  // N
    {"111", "010", "010", "010", "111"},       // I
    {"111", "010", "010", "010", "010"},       // T
};

std::vector<std::string> logo_cells() {
    std::vector<std::string> cells(5);
    for (const auto& letter : logo_letters) {
        for (std::size_t row = 0; row < cells.size(); ++row) {
            cells[row] += (cells[row].empty() ? "" : "0") + letter[row];
        }
    }
    return cells;
}

void fill_cell(indexed_image& image, int column, int row, int first, int second, double from,
               double to) {
    for (int dy = 0; dy < char_height; ++dy) {
        double share = from + (to - from) * (dy + 0.5) / char_height;
        for (int dx = 0; dx < char_width; ++dx) {
            int x = column * char_width + dx;
            int y = row * char_height + dy;
            image.set(x, y, dither(x, y, first, second, share));
        }
    }
}

/// One row of cells of the name: a dithered ramp between two colours.
struct logo_band {
    int first;
    int second;
    double from;
    double to;
};

/// The name in chrome, sky above and earth below a bright middle line, with a dithered drop
/// shadow below and to the right.
void draw_logo(indexed_image& image, int top_row) {
    constexpr std::array<logo_band, 5> bands = {{
        {light_blue, cyan, 0.0, 1.0},
        {cyan, white, 0.0, 1.0},
        {white, brown, -1.5, 2.5},
        {brown, orange, 0.0, 1.0},
        {orange, yellow, 0.0, 1.0},
    }};
    std::vector<std::string> cells = logo_cells();
    int left = (columns - static_cast<int>(cells[0].size())) / 2;
    auto is_letter = [&](int r, int c) {
        return r >= 0 && r < static_cast<int>(cells.size()) && c >= 0 &&
               c < static_cast<int>(cells[r].size()) && cells[r][c] == '1';
    };
    for (int r = 0; r <= static_cast<int>(cells.size()); ++r) {
        for (int c = 0; c <= static_cast<int>(cells[0].size()); ++c) {
            int column = left + c;
            int row = top_row + r;
            if (is_letter(r, c)) {
                const logo_band& band = bands[r];
                fill_cell(image, column, row, band.first, band.second, band.from, band.to);
            } else if (is_letter(r - 1, c - 1)) {
                fill_cell(image, column, row, black, dark_grey, 0.5, 0.5);
            }
        }
    }
}

/// A setting sun with the horizontal gaps of an old poster, cut by the horizon.
void draw_sun(indexed_image& image) {
    constexpr int center_x = screen_width / 2;
    constexpr int radius = 40;
    for (int y = horizon_y - radius; y < horizon_y; ++y) {
        int depth = horizon_y - y;
        // One gap in every cell row of the lower half, widening towards the horizon.
        int gap = depth < 24 ? (24 - depth) / 6 + 1 : 0;
        if (y % char_height < gap) {
            continue;
        }
        for (int x = center_x - radius; x < center_x + radius; ++x) {
            // Measured from pixel centres, so both halves are equally wide and end on a cell edge.
            int dx = x < center_x ? center_x - x : x - center_x + 1;
            // The extra radius rounds off the single pixel that would stand on top.
            if (dx * dx + depth * depth <= radius * radius + radius) {
                image.set(x, y, sun_color);
            }
        }
    }
}

/// The floor: black with a perspective grid of lines running to the horizon.
void draw_floor(indexed_image& image) {
    for (int y = horizon_y; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            image.set(x, y, black);
        }
    }
    auto line_color = [](int y) { return y < horizon_y + 16 ? purple : light_blue; };
    constexpr int depth = screen_height - horizon_y;
    for (int k = 0; k <= 8; ++k) {
        int y = horizon_y + depth * k * k / 64;
        if (y < screen_height) {
            for (int x = 0; x < screen_width; ++x) {
                image.set(x, y, line_color(y));
            }
        }
    }
    // Each lane runs from the vanishing point to the bottom edge; drawn as a line, not one
    // pixel per row, so the flat lanes at the sides stay unbroken.
    constexpr int lane_width = 40;
    constexpr int center_x = screen_width / 2;
    for (int lane = -12; lane <= 12; ++lane) {
        int dx = lane * lane_width;
        int steps = std::max(std::abs(dx), depth);
        for (int step = 0; step <= steps; ++step) {
            int x = center_x + (dx * step + (dx < 0 ? -steps : steps) / 2) / steps;
            int y = horizon_y + (depth * step + steps / 2) / steps;
            if (x >= 0 && x < screen_width && y < screen_height) {
                image.set(x, y, line_color(y));
            }
        }
    }
}

/// Keeps the two commonest colours of every cell, the sun's colour weighed as if it were eight
/// times as common so its outline stays round; any other pixel takes the nearer of the two.
void limit_cell_colors(indexed_image& image) {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            std::array<int, palette_size> count{};
            for (int dy = 0; dy < char_height; ++dy) {
                for (int dx = 0; dx < char_width; ++dx) {
                    int c = image.at(column * char_width + dx, row * char_height + dy);
                    count[c] += c == sun_color ? 8 : 1;
                }
            }
            int first = 0;
            for (int c = 1; c < palette_size; ++c) {
                first = count[c] > count[first] ? c : first;
            }
            int second = first == 0 ? 1 : 0;
            for (int c = 0; c < palette_size; ++c) {
                second = c != first && count[c] > count[second] ? c : second;
            }
            for (int dy = 0; dy < char_height; ++dy) {
                for (int dx = 0; dx < char_width; ++dx) {
                    int x = column * char_width + dx;
                    int y = row * char_height + dy;
                    int c = image.at(x, y);
                    if (c == first || c == second) {
                        continue;
                    }
                    rgb pixel = get_c64_rgb(c);
                    bool nearer_first = calc_error(pixel, get_c64_color(first)) <=
                                        calc_error(pixel, get_c64_color(second));
                    image.set(x, y, nearer_first ? first : second);
                }
            }
        }
    }
}

indexed_image draw_sample() {
    indexed_image image(screen_width, screen_height, black);
    draw_stars(image, 7);
    draw_logo(image, 1);
    draw_gradient(
        image, 7,
        {{black, blue, 2}, {blue, purple, 3}, {purple, light_red, 3}, {light_red, orange, 2}});
    draw_sun(image);
    draw_floor(image);
    limit_cell_colors(image);
    return image;
}

}  // namespace
}  // namespace zarnit

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarnit-sample output.png\n");
        return 2;
    }
    try {
        zarnit::write_png(argv[1], zarnit::palette_colors(zarnit::draw_sample()));
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
