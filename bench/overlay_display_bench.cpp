// Counts, on random hires pictures whose overlay sprites need more than one set of eight, how
// many convert with -s and how many of those zarnit-view's cycle model shows exactly: the
// sprites of every set must land where the picture has them. Runs the real programs.
//
//     overlay_display_bench [COUNT [SEED]] [--dense] [--keep DIR] [--zarnit EXE] [--view EXE]
//
// --dense draws twice as many spots, so that the sets follow each other more closely. --keep
// copies the pictures that convert with more than one set into DIR, for a check in an
// emulator. --zarnit and --view run other builds of the programs than this one's.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/c64.h"
#include "common/indexed_image.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"

extern char** environ;

namespace {

using namespace zarnit;
namespace fs = std::filesystem;

/// Runs a program in `folder` with its output streams discarded; returns its exit status.
int run_quietly(const std::string& program, const std::vector<std::string>& arguments,
                const fs::path& folder) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    fs::path here = fs::current_path();
    fs::current_path(folder);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// Two colours in every cell, then 16 to 40 small spots of a third colour down the picture
/// (32 to 80 when `dense`): blobs of 1 to 5 x 1 to 6 pixels, some of them in pairs side by
/// side.
indexed_image random_picture(std::mt19937& random, bool dense) {
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    indexed_image picture(screen_width, screen_height, 0);
    for (int cy = 0; cy < screen_height; cy += char_height) {
        for (int cx = 0; cx < screen_width; cx += char_width) {
            int ink = 1 + pick(15);
            int paper = pick(16);
            for (int y = 0; y < char_height; ++y) {
                for (int x = 0; x < char_width; ++x) {
                    picture.set(cx + x, cy + y, (x + 2 * y + cx / 8) % 5 == 0 ? ink : paper);
                }
            }
        }
    }
    int spots = (16 + pick(25)) * (dense ? 2 : 1);
    for (int s = 0; s < spots; ++s) {
        int color = pick(16);
        int x0 = pick(screen_width - 6);
        int y0 = pick(screen_height - 7);
        int width = 1 + pick(5);
        int height = 1 + pick(6);
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + width; ++x) {
                picture.set(x, y, color);
            }
        }
    }
    return picture;
}

int routines_in(const fs::path& swap_file) {
    std::ifstream in(swap_file);
    std::string line;
    int routines = 0;
    while (std::getline(in, line)) {
        routines += line.rfind("swap_", 0) == 0 ? 1 : 0;
    }
    return routines;
}

int differing_pixels(const rgb_image& a, const rgb_image& b) {
    if (a.width != b.width || a.height != b.height) {
        return a.width * a.height;
    }
    int differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        differ += a.pixels[i] == b.pixels[i] ? 0 : 1;
    }
    return differ;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 300;
    unsigned seed = 1;
    fs::path keep;
    bool dense = false;
    std::string zarnit = ZARNIT_BINARY;
    std::string viewer = ZARNIT_VIEW_BINARY;
    std::vector<std::string> numbers;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--dense") {
            dense = true;
        } else if (argument == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (argument == "--zarnit" && i + 1 < argc) {
            zarnit = fs::absolute(argv[++i]).string();
        } else if (argument == "--view" && i + 1 < argc) {
            viewer = fs::absolute(argv[++i]).string();
        } else {
            numbers.push_back(argument);
        }
    }
    if (!numbers.empty()) {
        count = std::atoi(numbers[0].c_str());
    }
    if (numbers.size() > 1) {
        seed = static_cast<unsigned>(std::atoi(numbers[1].c_str()));
    }
    if (!keep.empty()) {
        fs::create_directories(keep);
    }
    fs::path work =
        fs::temp_directory_path() / ("overlay_display_bench." + std::to_string(getpid()));
    fs::create_directories(work);
    std::mt19937 random(seed);
    int converted = 0;
    int multi_set = 0;
    int exact = 0;
    long long wrong_pixels = 0;
    for (int n = 0; n < count; ++n) {
        indexed_image picture = random_picture(random, dense);
        std::string name = "pic" + std::to_string(n) + ".png";
        rgb_image colors = palette_colors(picture);
        write_png((work / name).string(), colors);
        if (run_quietly(zarnit, {"-s", name}, work) != 0) {
            continue;
        }
        ++converted;
        if (routines_in(work / (name + "-swap.a")) < 2) {
            continue;
        }
        ++multi_set;
        if (run_quietly(viewer, {"-s", name, name + ".view.png"}, work) != 0) {
            std::printf("%s: zarnit-view failed\n", name.c_str());
            continue;
        }
        int differ = differing_pixels(read_picture((work / (name + ".view.png")).string()), colors);
        exact += differ == 0 ? 1 : 0;
        wrong_pixels += differ;
        if (differ != 0) {
            std::printf("%s (seed %u): %d pixels differ\n", name.c_str(), seed, differ);
        }
        if (!keep.empty()) {
            fs::copy_file(work / name, keep / name, fs::copy_options::overwrite_existing);
        }
    }
    fs::remove_all(work);
    std::printf(
        "pictures: %d, convert: %d, more than one set: %d, shown exactly: %d of %d "
        "(%lld pixels wrong in all)\n",
        count, converted, multi_set, exact, multi_set, wrong_pixels);
    return 0;
}
