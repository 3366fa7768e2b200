// Times whole runs of zarnit on generated pictures, next to the time that only decoding the
// same PNG takes, and prints the figures. Usage: conversion_bench [runs per case]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/c64.h"
#include "picture/png_writer.h"

// Draws five test pictures into a fresh temporary folder and times two programs on each: the
// converter with the options of the case, and a floor program that gets the file name alone. Both
// go through the same spawn and wait, so the cost of starting a process is in both figures. main
// prints the two medians in milliseconds with their ratio and removes the folder after the last
// row.
extern char** environ;

namespace {

using zarnit::rgb;
using zarnit::rgb_image;

/// Every cell of cell_width x cell_height pixels gets its colours from `pick` and a random
/// pattern; pixels come in pairs when `pairs` is set (multicolor). With `repeat_after` > 0
/// cell i repeats cell i % repeat_after.
template <typename Pick>
rgb_image make_picture(int width, int height, int cell_width, int cell_height, bool pairs,
                       Pick pick, int repeat_after = 0) {
    // Reseeded for each cell below, so a cell depends on its seed alone and every run of the bench
    // draws the same pictures.
    std::mt19937 random;
    rgb_image picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int cy = 0; cy < height / cell_height; ++cy) {
        for (int cx = 0; cx < width / cell_width; ++cx) {
            int index = cy * (width / cell_width) + cx;
            // Equal seeds give equal cells as long as pick draws only on the generator. With
            // repeat_after 200, cell 200 gets seed 0 again and copies cell 0, so the 1000 cells of
            // a 320 x 200 picture show each pattern five times.
            random.seed(static_cast<unsigned>(repeat_after > 0 ? index % repeat_after : index));
            std::vector<int> colors = pick(random, index);
            for (int y = 0; y < cell_height; ++y) {
                // With pairs set, x + 1 is written too, so cell_width must be even or the last
                // pair would reach into the next cell.
                for (int x = 0; x < cell_width; x += pairs ? 2 : 1) {
                    rgb pixel = zarnit::get_c64_rgb(colors[random() % colors.size()]);
                    picture.set(cx * cell_width + x, cy * cell_height + y, pixel);
                    if (pairs) {
                        picture.set(cx * cell_width + x + 1, cy * cell_height + y, pixel);
                    }
                }
            }
        }
    }
    return picture;
}

// Keeps the colours passed in and draws from 0 to 15 until there are count different ones: {0}
// with count 4 gives colour 0 and three others. A count above 16 would never be reached.
std::vector<int> distinct(std::mt19937& random, std::vector<int> colors, int count) {
    while (static_cast<int>(colors.size()) < count) {
        int color = static_cast<int>(random() % 16);
        if (std::find(colors.begin(), colors.end(), color) == colors.end()) {
            colors.push_back(color);
        }
    }
    return colors;
}

/// Seconds of one run of the program, its output thrown away; exits when it fails.
double time_run(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& dir) {
    std::vector<char*> argv;
    // The pointers lead into program and arguments, which outlive the child; the casts only
    // satisfy the signature of posix_spawn.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string cwd = std::filesystem::current_path().string();
    // The child inherits the working directory, which lets the cases name their pictures without a
    // path. Both switches lie outside the timed span.
    std::filesystem::current_path(dir);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    int status = 0;
    // Without a child there is no pid to wait for. status then stays 0, which would read as
    // success, so the check below looks at spawned as well.
    if (spawned == 0) {
        waitpid(pid, &status, 0);
    }
    auto end = std::chrono::steady_clock::now();
    std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program.c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(end - start).count();
}

double median_run(int runs, const std::string& program, const std::vector<std::string>& args,
                  const std::string& dir) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(time_run(program, args, dir));
    }
    std::sort(times.begin(), times.end());
    // runs must be at least 1, which main ensures. With 21 runs this is index 10, the middle; an
    // even number gives the upper of the two middle values.
    return times[times.size() / 2];
}

struct bench_case {
    const char* name;
    const char* file;
    std::vector<std::string> options;
};

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max turns that into one run.
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    std::string dir = (std::filesystem::temp_directory_path() / "zarnit-bench-XXXXXX").string();
    // mkdtemp replaces the six X in place, so dir holds the real folder name from here on.
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // Hires: two colours per cell.
    zarnit::write_png(dir + "/hires.png", make_picture(320, 200, 8, 8, false, [](auto& r, int) {
                          return distinct(r, {}, 2);
                      }));
    // Multicolor: background 0 and three colours per cell.
    zarnit::write_png(dir + "/mc.png", make_picture(320, 200, 8, 8, true, [](auto& r, int) {
                          return distinct(r, {0}, 4);
                      }));
    // Unique cells: 200 different cells, repeated over the screen.
    zarnit::write_png(
        dir + "/unique.png",
        make_picture(
            320, 200, 8, 8, false, [](auto& r, int) { return distinct(r, {}, 2); }, 200));
    // ESCOS blocks are 24 x 21: 13 x 10 blocks, the nearest to a full screen.
    zarnit::write_png(dir + "/escos.png", make_picture(312, 210, 24, 21, false, [](auto& r, int) {
                          return distinct(r, {0}, 2);
                      }));
    // Colours 0 to 2 are common to all blocks and distinct adds one of the other thirteen.
    zarnit::write_png(dir + "/escos-mc.png", make_picture(312, 210, 24, 21, true, [](auto& r, int) {
                          return distinct(r, {0, 1, 2}, 4);
                      }));

    std::vector<bench_case> cases = {
        {"hires", "hires.png", {}},
        {"multicolor", "mc.png", {"-mc"}},
        {"unique (-u)", "unique.png", {"-u"}},
        {"ESCOS hires", "escos.png", {"-e2"}},
        {"ESCOS multicolor", "escos-mc.png", {"-e2", "-mc"}},
    };
    std::printf("median of %d runs, wall clock, process start included\n", runs);
    std::printf("%-18s %-14s %10s %10s %7s\n", "mode", "picture", "zarnit ms", "floor ms", "ratio");
    for (const bench_case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(c.file);
        double converter = median_run(runs, ZARNIT_BINARY, args, dir);
        double floor = median_run(runs, FLOOR_BINARY, {c.file}, dir);
        std::printf("%-18s %-14s %10.2f %10.2f %7.2f\n", c.name, c.file, converter * 1e3,
                    floor * 1e3, converter / floor);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
