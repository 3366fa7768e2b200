// Times the sprite-overlay stage on generated 320 x 200 pictures with 50, 200 and 600
// problem cells: the sprite search alone, the straightforward reference search for
// comparison (it must choose the same sprites), and the whole stage with the multiplexer
// and the output files.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/c64.h"
#include "common/error.h"
#include "overlays/literal_sprite_search.h"
#include "overlays/problem_char.h"
#include "overlays/sprite_options.h"
#include "overlays/sprite_overlays.h"
#include "photo_runs.h"

namespace {

using namespace zarnit;
using namespace zarnit::Spriteoverlays;
using clock_type = std::chrono::steady_clock;

// A two-colour picture (every cell stays showable) in which `problem_cells` cells, spread
// evenly over the cell rows, get a small blob of one or two further colours.
indexed_image generated_picture(int problem_cells, unsigned seed) {
    std::mt19937 random(seed);
    indexed_image image(screen_width, screen_height, 0);
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            image.set(x, y, (x / 3 + y / 5) % 4 == 0 ? 11 : 0);
        }
    }
    const int columns = screen_width / 8;
    const int rows = screen_height / 8;
    std::vector<int> cells(columns * rows);
    for (int k = 0; k < columns * rows; ++k) {
        cells[k] = k;
    }
    // Take the cells row by row in a shuffled order within each row, so that every cell row
    // gets its share.
    std::vector<int> chosen;
    for (int n = 0; n < problem_cells; ++n) {
        int row = n % rows;
        int column;
        do {
            column = static_cast<int>(random() % columns);
        } while (std::find(chosen.begin(), chosen.end(), row * columns + column) != chosen.end());
        chosen.push_back(row * columns + column);
    }
    const int extra_colors[] = {1, 2, 5, 6, 7, 9, 14};
    for (int cell : chosen) {
        int cx = cell % columns * 8;
        int cy = cell / columns * 8;
        int blobs = 1 + static_cast<int>(random() % 2);
        for (int b = 0; b < blobs; ++b) {
            int color = extra_colors[random() % 7];
            int bx = static_cast<int>(random() % 6);
            int by = static_cast<int>(random() % 6);
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < 3; ++i) {
                    if (random() % 3 != 0) {
                        image.set(cx + bx + i, cy + by + j, color);
                    }
                }
            }
            image.set(cx + bx, cy + by, color);
        }
    }
    return image;
}

// The same background with problem cells in clusters of 3 x 2 cells, each cluster holding
// one further colour that a single sprite can cover, at most three clusters to a cluster
// row: pictures that the eight hardware sprites can show.
indexed_image clustered_picture(int problem_cells, unsigned seed) {
    std::mt19937 random(seed);
    indexed_image image = generated_picture(0, seed);
    const int slot_columns = screen_width / 24;
    const int slot_rows = screen_height / 16;
    const int extra_colors[] = {1, 2, 5, 6, 7, 9, 14};
    int clusters = (problem_cells + 5) / 6;
    std::vector<int> used;
    for (int n = 0; n < clusters; ++n) {
        int row = n % slot_rows;
        int column;
        do {
            column = static_cast<int>(random() % slot_columns);
        } while (std::find(used.begin(), used.end(), row * slot_columns + column) != used.end());
        used.push_back(row * slot_columns + column);
        int color = extra_colors[random() % 7];
        for (int y = row * 16; y < row * 16 + 16; ++y) {
            for (int x = column * 24; x < column * 24 + 24; ++x) {
                if ((x + y) % 3 == 0) {
                    image.set(x, y, color);
                }
            }
        }
    }
    return image;
}

double milliseconds_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

template <typename Search>
std::vector<sprite_option> search_all(const indexed_image& image, Search search) {
    std::vector<sprite_option> chosen;
    std::vector<problem_list> queue{find_initial_problem_chars(image, 8, 8)};
    while (!queue.empty()) {
        problem_list cells = queue.front();
        queue.erase(queue.begin());
        search_result result = search(cells);
        chosen.push_back(result.best);
        for (problem_list& left : result.left_over) {
            queue.push_back(left);
        }
    }
    return chosen;
}

}  // namespace

int main(int argc, char** argv) {
    bool with_reference = !(argc > 1 && std::string(argv[1]) == "--no-reference");
    std::filesystem::path dir = zarnit::bench::fresh_folder("zarnit-overlays-bench");
    const int sizes[] = {50, 200, 600};
    std::vector<std::pair<std::string, indexed_image>> pictures;
    for (int size : sizes) {
        pictures.emplace_back("spread", generated_picture(size, 1000u + size));
    }
    for (int size : sizes) {
        pictures.emplace_back("clustered", clustered_picture(size, 2000u + size));
    }
    for (const auto& [kind, image] : pictures) {
        int found = static_cast<int>(find_initial_problem_chars(image, 8, 8).size());

        auto start = clock_type::now();
        std::vector<sprite_option> fast = search_all(image, handle_problem_chars);
        double search_ms = milliseconds_since(start);
        std::printf("%-9s %3d problem cells: search %8.1f ms, %3zu sprites\n", kind.c_str(), found,
                    search_ms, fast.size());

        // The reference search takes minutes on the largest pictures.
        if (with_reference && found <= 250) {
            start = clock_type::now();
            std::vector<sprite_option> literal =
                search_all(image, literal_search::handle_problem_chars);
            double literal_ms = milliseconds_since(start);
            std::printf("                             reference search %8.1f ms, %s\n", literal_ms,
                        literal == fast ? "same sprites" : "DIFFERENT SPRITES");
            if (literal != fast) {
                return 1;
            }
        }

        indexed_image copy = image;
        start = clock_type::now();
        try {
            int sprites = handle_sprite_overlays(copy, false, 8, 8, silent_report()).sprite_count;
            std::printf("                             whole stage %8.1f ms, %3d sprites\n",
                        milliseconds_since(start), sprites);
        } catch (const zarnit::error& e) {
            std::printf("                             whole stage %8.1f ms, stopped: %s\n",
                        milliseconds_since(start), e.what());
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
