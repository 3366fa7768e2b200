// Quality and speed of zarnit-fit. For every mode and dither setting it fits a set of
// generated photo-like pictures, converts them with the real zarnit, renders zarnit's files
// with zarnit-view, and prints the mean CIEDE2000 difference between the scaled source and
// the render, after a Gaussian blur of sigma 1 pixel (what the eye averages at a distance)
// and without it. "plain" is the reference without the fit's choices: per cell the colours
// that minimise the error, each pixel its nearest of them, no dithering. Then it times
// whole zarnit-fit runs.
//
// usage: fit_quality_bench [photo.png ...]   (generated scenes are always included)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "color/palette.h"
#include "fit/fit_geometry.h"
#include "fit/fit_pipeline.h"
#include "fit/fit_target.h"
#include "fit/lab_color.h"
#include "fit/picture_scaling.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/synthetic_pictures.h"

extern char** environ;

namespace {

using namespace zarnit;
namespace fs = std::filesystem;

struct run_output {
    int status = -1;
    std::string out;
    double cpu_ms = 0;  ///< user and system time of the child
};

run_output run(const std::string& program, const std::vector<std::string>& args,
               const fs::path& dir) {
    fs::path out_file = dir / "bench-stdout.txt";
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    fs::path previous = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    run_output result;
    if (spawned != 0) {
        return result;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::ifstream in(out_file);
    result.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

struct mode_entry {
    const char* name;
    fit_mode mode;
    bool halve_width;
};

const mode_entry modes[] = {
    {"-h", fit_mode::hires, false},          {"-mc", fit_mode::multicolor, false},
    {"-fli", fit_mode::fli, false},          {"-mci", fit_mode::mci, false},
    {"-ass", fit_mode::asslace, false},      {"-e2", fit_mode::escos_hires, false},
    {"-e2 -mc", fit_mode::escos_multicolor, false},
};

// ---- the plain per-cell reference ------------------------------------------------------

std::vector<std::uint8_t> plain_cells(const fit_target& t, const fit_geometry& g, int extra,
                                      int background) {
    std::vector<std::uint8_t> out(t.pixels.size());
    int cw = g.logical_cell_width();
    for (int y0 = 0; y0 < t.height; y0 += g.cell_height) {
        for (int x0 = 0; x0 < t.width; x0 += cw) {
            std::vector<int> pixels;
            for (int y = y0; y < y0 + g.cell_height; ++y) {
                for (int x = x0; x < x0 + cw; ++x) {
                    pixels.push_back(t.index(x, y));
                }
            }
            float best = std::numeric_limits<float>::max();
            std::array<int, 4> best_set{};
            std::array<int, 4> set{background, 0, 0, 0};
            int first = background >= 0 ? 1 : 0;
            int n = first + extra;
            // Every combination of `extra` colours (all sixteen considered).
            std::vector<int> pick(extra);
            for (int i = 0; i < extra; ++i) {
                pick[i] = i;
            }
            for (;;) {
                for (int i = 0; i < extra; ++i) {
                    set[first + i] = pick[i];
                }
                float cost = 0;
                for (int p : pixels) {
                    float m = t.distance[p][set[0]];
                    for (int k = 1; k < n; ++k) {
                        m = std::min(m, t.distance[p][set[k]]);
                    }
                    cost += m;
                }
                if (cost < best) {
                    best = cost;
                    best_set = set;
                }
                int i = extra - 1;
                while (i >= 0 && pick[i] == 16 - extra + i) {
                    --i;
                }
                if (i < 0) {
                    break;
                }
                ++pick[i];
                for (int j = i + 1; j < extra; ++j) {
                    pick[j] = pick[j - 1] + 1;
                }
            }
            for (int p : pixels) {
                int c = best_set[0];
                for (int k = 1; k < n; ++k) {
                    if (t.distance[p][best_set[k]] < t.distance[p][c]) {
                        c = best_set[k];
                    }
                }
                out[p] = static_cast<std::uint8_t>(c);
            }
        }
    }
    return out;
}

double total_error(const fit_target& t, const std::vector<std::uint8_t>& out) {
    double sum = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        sum += t.distance[i][out[i]];
    }
    return sum;
}

rgb_image plain_fit(const rgb_image& source, fit_mode mode) {
    fit_options options;
    options.mode = mode;
    options.scale = scale_kind::fill;
    fit_geometry g = geometry_for(options);
    scale_request r;
    r.width = g.logical_width;
    r.height = g.logical_height;
    r.pixel_aspect = g.pixel_aspect;
    r.kind = scale_kind::fill;
    fit_target t = make_target(scale_picture(source, r));
    std::vector<std::uint8_t> best;
    if (mode == fit_mode::hires) {
        best = plain_cells(t, g, 2, -1);
    } else {
        double best_error = std::numeric_limits<double>::max();
        for (int background = 0; background < 16; ++background) {
            auto out = plain_cells(t, g, 3, background);
            double e = total_error(t, out);
            if (e < best_error) {
                best_error = e;
                best = out;
            }
        }
    }
    return to_output_picture(to_zarnit_picture(best, g), 1);
}

// ---- the measure -----------------------------------------------------------------------

struct linear_image {
    int width = 0;
    int height = 0;
    std::vector<std::array<float, 3>> pixels;
};

float to_linear(int c) {
    double v = c / 255.0;
    return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

int to_srgb(float v) {
    double c = std::clamp<double>(v, 0.0, 1.0);
    c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(c * 255.0));
}

// A Gaussian of sigma 1 in linear light, where the eye mixes neighbouring pixels.
rgb_image blurred(const rgb_image& picture) {
    const int radius = 3;
    std::array<float, 2 * radius + 1> kernel{};
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[i + radius] = std::exp(-0.5f * i * i);
        sum += kernel[i + radius];
    }
    for (float& k : kernel) {
        k /= sum;
    }
    int w = picture.width;
    int h = picture.height;
    std::vector<std::array<float, 3>> lin(picture.pixels.size());
    for (std::size_t i = 0; i < lin.size(); ++i) {
        lin[i] = {to_linear(picture.pixels[i].r), to_linear(picture.pixels[i].g),
                  to_linear(picture.pixels[i].b)};
    }
    auto pass = [&](bool horizontal) {
        std::vector<std::array<float, 3>> out(lin.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::array<float, 3> acc{};
                for (int k = -radius; k <= radius; ++k) {
                    int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    const auto& p = lin[static_cast<std::size_t>(sy) * w + sx];
                    for (int c = 0; c < 3; ++c) {
                        acc[c] += kernel[k + radius] * p[c];
                    }
                }
                out[static_cast<std::size_t>(y) * w + x] = acc;
            }
        }
        lin = out;
    };
    pass(true);
    pass(false);
    rgb_image result = picture;
    for (std::size_t i = 0; i < lin.size(); ++i) {
        result.pixels[i] = rgb{to_srgb(lin[i][0]), to_srgb(lin[i][1]), to_srgb(lin[i][2])};
    }
    return result;
}

double mean_ciede2000(const rgb_image& a, const rgb_image& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        sum += ciede2000(rgb_to_lab(a.pixels[i]), rgb_to_lab(b.pixels[i]));
    }
    return sum / static_cast<double>(a.pixels.size());
}

// ---- one measured conversion -----------------------------------------------------------

struct measure {
    double blurred = 0;
    double sharp = 0;
    bool ok = false;
};

int printed_value(const std::string& out, const std::string& key, int which) {
    std::size_t at = 0;
    for (int i = 0; i <= which; ++i) {
        at = out.find(key, i == 0 ? 0 : at + 1);
        if (at == std::string::npos) {
            return -1;
        }
    }
    return std::atoi(out.c_str() + at + key.size());
}

measure judge(const fs::path& dir, const rgb_image& source, const mode_entry& mode,
              const fit_geometry& g) {
    measure m;
    std::vector<std::string> args = words(mode.name);
    args.push_back("fitted.png");
    run_output zarnit = run(ZARNIT_BINARY, args, dir);
    if (zarnit.status != 0) {
        return m;
    }
    std::vector<std::string> view = words(mode.name);
    int bg = printed_value(zarnit.out, "bgcolor: ", 0);
    int bg2 = printed_value(zarnit.out, "bgcolor: ", 1);
    if (bg >= 0) {
        view.insert(view.end(), {"-bg", std::to_string(bg)});
    }
    if (bg2 >= 0) {
        view.insert(view.end(), {"-bg2", std::to_string(bg2)});
    }
    int d025 = printed_value(zarnit.out, "$d025: ", 0);
    int d026 = printed_value(zarnit.out, "$d026: ", 0);
    if (d025 >= 0) {
        view.insert(view.end(), {"-d025", std::to_string(d025), "-d026", std::to_string(d026)});
    }
    view.insert(view.end(), {"-width", std::to_string(g.picture_width() * g.file_width_factor),
                             "fitted.png", "view.png"});
    if (run(ZARNIT_VIEW_BINARY, view, dir).status != 0) {
        return m;
    }
    rgb_image shown = read_picture((dir / "view.png").string());
    // The source as the screen would show it at the render's size, cropped like the fit.
    double display_aspect = g.logical_width * g.pixel_aspect / g.logical_height;
    scale_request r;
    r.width = shown.width;
    r.height = shown.height;
    r.pixel_aspect = display_aspect * shown.height / shown.width;
    r.kind = scale_kind::fill;
    rgb_image reference = scale_picture(source, r);
    m.sharp = mean_ciede2000(reference, shown);
    m.blurred = mean_ciede2000(blurred(reference), blurred(shown));
    m.ok = true;
    return m;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = fs::temp_directory_path() / "zarnit-fit-bench";
    fs::create_directories(dir);
    std::vector<std::pair<std::string, rgb_image>> photos;
    for (int i = 1; i < argc; ++i) {
        photos.emplace_back(argv[i], read_picture(argv[i]));
    }
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        photos.emplace_back("scene" + std::to_string(seed),
                            testing_support::photo_like_picture(640, 480, seed));
    }
    photos.emplace_back("gradient", testing_support::gradient_picture(640, 400));

    std::printf("Mean CIEDE2000 between the scaled source and zarnit-view's render of zarnit's\n"
                "files, over %zu pictures (lower is better). blurred: both blurred by a\n"
                "Gaussian of sigma 1 pixel first.\n\n",
                photos.size());
    std::printf("%-9s %-16s %8s %8s %8s\n", "mode", "setting", "blurred", "sharp", "fit ms");
    const char* settings[] = {"plain", "none", "bayer4", "bayer8", "floyd-steinberg", "atkinson"};
    for (const mode_entry& mode : modes) {
        fit_options options;
        options.mode = mode.mode;
        options.halve_width = mode.halve_width;
        fit_geometry g = geometry_for(options);
        for (const char* setting : settings) {
            bool plain = std::string(setting) == "plain";
            if (plain && mode.mode != fit_mode::hires && mode.mode != fit_mode::multicolor) {
                continue;
            }
            double blurred_sum = 0;
            double sharp_sum = 0;
            double fit_ms = 0;
            int failures = 0;
            for (const auto& [name, source] : photos) {
                write_png((dir / "in.png").string(), source);
                if (plain) {
                    write_png((dir / "fitted.png").string(), plain_fit(source, mode.mode));
                } else {
                    std::vector<std::string> args = words(mode.name);
                    args.insert(args.end(), {"--fill", "--dither", setting, "in.png", "fitted.png"});
                    auto start = std::chrono::steady_clock::now();
                    if (run(ZARNIT_FIT_BINARY, args, dir).status != 0) {
                        ++failures;
                        continue;
                    }
                    fit_ms += milliseconds_since(start);
                }
                measure m = judge(dir, source, mode, g);
                if (!m.ok) {
                    ++failures;
                    continue;
                }
                blurred_sum += m.blurred;
                sharp_sum += m.sharp;
            }
            int n = static_cast<int>(photos.size()) - failures;
            std::printf("%-9s %-16s %8.3f %8.3f %8s%s\n", mode.name, setting,
                        n ? blurred_sum / n : 0.0, n ? sharp_sum / n : 0.0,
                        plain ? "-" : std::to_string(static_cast<int>(fit_ms / photos.size())).c_str(),
                        failures ? (" FAILED " + std::to_string(failures)).c_str() : "");
        }
    }

    std::printf("\nWhole zarnit-fit runs, median of 7, in ms: wall time / CPU time of the\n"
                "process (the CPU time is what the machine's load does not inflate):\n");
    write_png((dir / "small.png").string(), testing_support::photo_like_picture(320, 200, 7));
    write_png((dir / "large.png").string(), testing_support::photo_like_picture(1600, 1200, 7));
    std::printf("%-9s %16s %16s %16s\n", "mode", "320x200 default", "320x200 none",
                "1600x1200 default");
    for (const mode_entry& mode : modes) {
        auto median = [&](const std::string& input, const std::string& dither) {
            std::vector<double> wall;
            std::vector<double> cpu;
            for (int i = 0; i < 7; ++i) {
                std::vector<std::string> args = words(mode.name);
                args.insert(args.end(), {"--dither", dither, input, "timed.png"});
                auto start = std::chrono::steady_clock::now();
                cpu.push_back(run(ZARNIT_FIT_BINARY, args, dir).cpu_ms);
                wall.push_back(milliseconds_since(start));
            }
            std::sort(wall.begin(), wall.end());
            std::sort(cpu.begin(), cpu.end());
            char text[40];
            std::snprintf(text, sizeof text, "%.0f / %.0f", wall[3], cpu[3]);
            return std::string(text);
        };
        std::printf("%-9s %16s %16s %16s\n", mode.name,
                    median("small.png", "floyd-steinberg").c_str(),
                    median("small.png", "none").c_str(),
                    median("large.png", "floyd-steinberg").c_str());
    }
    fs::remove_all(dir);
    return 0;
}
