// Quality and speed of zarnit-fit. Every picture is first cropped and scaled to 320 x 200;
// for every mode and dither setting zarnit-fit prepares it, the real zarnit converts the
// result, zarnit-view renders zarnit's files, and the bench prints the mean CIEDE2000
// difference between the picture and the render, both blurred by a Gaussian of sigma 1 in
// linear light (what the eye averages at a distance), as a ratio to a naive per-cell render
// of the mode family: per cell the colours that minimise the error, each pixel its nearest
// of them, no dithering. Then it times whole zarnit-fit runs.
//
// usage: [ZARNIT_FIT=other/zarnit-fit] fit_quality_bench [photo ...]
//        (generated scenes when no photo is given)
// bench/fit_photos.sh runs it on photos that a Debian package ships.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "color/blurred_error.h"
#include "color/lab_color.h"
#include "color/light_mix.h"
#include "color/palette.h"
#include "color/structural_similarity.h"
#include "common/c64.h"
#include "fit/fit_pipeline.h"
#include "fit/target/fit_geometry.h"
#include "fit/target/fit_target.h"
#include "fit/target/picture_scaling.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/synthetic_pictures.h"
#include "photo_runs.h"

namespace {

using namespace zarnit;
using namespace zarnit::bench;
namespace fs = std::filesystem;

// Measures zarnit-fit by running the real programs on each picture and comparing the rendered
// screen with the picture. naive_of first makes the reference renders; main then has zarnit-fit
// write fitted.png for each mode and dither setting, and judge sends that file through render and
// takes four figures from the result. The steps hand over through fixed file names in one
// temporary folder, so they must run one after another: fitted.png is written before judge reads
// it, and keep_judged copies what the latest judge left. A last pass times whole runs without
// judging them.
struct mode_entry {
    const char* name;
    fit_mode mode;
    bool halve_width;
};

// The modes of the timing table at the end of main. The quality table has its own list,
// measured_modes, without the two ESCOS modes. A name doubles as the row's label and, through
// words(), as the options on the command line.
const mode_entry modes[] = {
    {"-h", fit_mode::hires, false},          {"-mc", fit_mode::multicolor, false},
    {"-fli", fit_mode::fli, false},          {"-mci", fit_mode::mci, false},
    {"-ass", fit_mode::asslace, false},      {"-e2", fit_mode::escos_hires, false},
    {"-e2 -mc", fit_mode::escos_multicolor, false},
};

// The zarnit-fit to measure: the one built beside the bench, or another one named by the
// environment variable ZARNIT_FIT (to measure a build before a change).
std::string fit_binary() {
    // A variable that is set but empty counts as unset.
    const char* other = std::getenv("ZARNIT_FIT");
    return other != nullptr && *other != '\0' ? other : ZARNIT_FIT_BINARY;
}

// ---- the plain per-cell reference ------------------------------------------------------

std::vector<std::uint8_t> plain_cells(const fit_target& t, const fit_geometry& g, int extra,
                                      int background) {
    // One colour number per target pixel, filled cell by cell. A background of 0 to 15 is the same
    // in all cells and comes on top of the extra colours each cell chooses; -1 means that there is
    // no common colour.
    std::vector<std::uint8_t> out(t.pixels.size());
    // Counted in logical pixels, like the target. The target must be a whole number of cells wide
    // and high, since the loops over a cell do not stop at the picture's edge.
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
            // Slot 0 holds the background or, without one, the first chosen colour, which replaces
            // the -1 before any distance is taken. first + extra must fit the four slots: the
            // callers use 0 + 2 and 1 + 3.
            std::array<int, 4> set{background, 0, 0, 0};
            int first = background >= 0 ? 1 : 0;
            int n = first + extra;
            // Every combination of `extra` colours (all sixteen considered).
            std::vector<int> pick(extra);
            // pick stays in ascending order, so each combination turns up once: 120 pairs or 560
            // triples of the sixteen colours. The first triple is 0, 1, 2.
            for (int i = 0; i < extra; ++i) {
                pick[i] = i;
            }
            for (;;) {
                for (int i = 0; i < extra; ++i) {
                    set[first + i] = pick[i];
                }
                float cost = 0;
                for (int p : pixels) {
                    float m = t.distance(p, set[0]);
                    for (int k = 1; k < n; ++k) {
                        m = std::min(m, t.distance(p, set[k]));
                    }
                    cost += m;
                }
                // On equal cost the earlier combination stays, which keeps the result the same
                // from run to run.
                if (cost < best) {
                    best = cost;
                    best_set = set;
                }
                // Look from the right for a place that can still grow. Place i ends at 16 - extra
                // + i, so three colours end at 13, 14, 15. After 0, 1, 15 the last place is full,
                // place 1 grows to 2 and the place behind it restarts at 3, giving 0, 2, 3. When
                // no place can grow, all combinations have been tried.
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
            // Assign the pixels only now that the cell's set is final. A tie goes to the earlier
            // slot, so a set that contains the background twice does no harm.
            for (int p : pixels) {
                int c = best_set[0];
                for (int k = 1; k < n; ++k) {
                    if (t.distance(p, best_set[k]) < t.distance(p, c)) {
                        c = best_set[k];
                    }
                }
                out[p] = static_cast<std::uint8_t>(c);
            }
        }
    }
    return out;
}

// out must follow the target's own pixel order, since index i names the same pixel in both.
// plain_fit compares backgrounds by this sum over the whole picture.
double total_error(const fit_target& t, const std::vector<std::uint8_t>& out) {
    double sum = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        sum += t.distance(i, out[i]);
    }
    return sum;
}

// Builds the reference picture without dithering. Hires needs one pass with two free colours per
// cell. Any other mode is treated as one background for the whole screen and three free colours
// per cell, so all sixteen backgrounds are tried and the one with the smallest total error wins; a
// cell cannot choose its own background.
rgb_image plain_fit(const rgb_image& source, fit_mode mode) {
    fit_options options;
    options.mode = mode;
    fit_geometry g = geometry_for(options);
    // The target gets the mode's logical size, so that one target pixel stands for one pixel the
    // mode can colour.
    scale_request r;
    r.width = g.logical_width;
    r.height = g.logical_height;
    r.kind = scale_kind::stretch;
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

// ---- one measured conversion -----------------------------------------------------------

int printed_value(const std::string& out, const std::string& key, int which) {
    // which counts the occurrences of key from 0: 1 asks for the second "bgcolor: ". The result is
    // the number right behind that occurrence, or -1 when there are not that many, which render
    // takes as a colour that was not printed.
    std::size_t at = 0;
    for (int i = 0; i <= which; ++i) {
        // Starting one character past the last hit keeps find from returning the same occurrence
        // again.
        at = out.find(key, i == 0 ? 0 : at + 1);
        if (at == std::string::npos) {
            return -1;
        }
    }
    return std::atoi(out.c_str() + at + key.size());
}

// These modes show two frames in turn, so render needs two pictures from zarnit-view instead of
// one.
bool interlaced(const mode_entry& mode) {
    return mode.mode == fit_mode::mci || mode.mode == fit_mode::asslace;
}

// What the screen shows of zarnit's files: zarnit-view's render, and for MCI and Asslace
// both frames rendered apart and mixed in linear light, as the eye mixes them.
bool render(const fs::path& dir, const mode_entry& mode, rgb_image& shown) {
    // Expects fitted.png in dir. Returns false as soon as one of the programs fails, and shown is
    // then not to be used.
    std::vector<std::string> args = words(mode.name);
    args.push_back("fitted.png");
    run_output zarnit = run(ZARNIT_BINARY, args, dir);
    if (zarnit.status != 0) {
        return false;
    }
    std::vector<std::string> view = words(mode.name);
    // The background colours are known only from what zarnit prints, so they are read there and
    // handed on to zarnit-view. An option is added only for a colour that was found.
    int bg = printed_value(zarnit.out, "bgcolor: ", 0);
    int bg2 = printed_value(zarnit.out, "bgcolor: ", 1);
    if (bg >= 0) {
        view.insert(view.end(), {"-bg", std::to_string(bg)});
    }
    if (bg2 >= 0) {
        view.insert(view.end(), {"-bg2", std::to_string(bg2)});
    }
    // Every call writes the same view.png, so the picture is read into memory before a second
    // frame can overwrite it.
    auto view_to = [&](std::vector<std::string> extra, rgb_image& out) {
        std::vector<std::string> all = view;
        all.insert(all.end(), extra.begin(), extra.end());
        all.insert(all.end(), {"fitted.png", "view.png"});
        if (run(ZARNIT_VIEW_BINARY, all, dir).status != 0) {
            return false;
        }
        out = read_picture((dir / "view.png").string());
        return true;
    };
    if (!interlaced(mode)) {
        return view_to({}, shown);
    }
    rgb_image second;
    if (!view_to({"-frame", "1"}, shown) || !view_to({"-frame", "2"}, second)) {
        return false;
    }
    // Both frames must have the same size, since second is indexed by the pixel count of shown.
    // Averaging gamma-encoded values instead would come out too dark: black and white would give
    // about 128 rather than about 188.
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        shown.pixels[i] = mix_in_linear_light(shown.pixels[i], second.pixels[i]);
    }
    return true;
}

// FLI: the machine shows its own colours in the 24 leftmost pixels, so they are left out.
int first_measured_column(const mode_entry& mode) {
    return mode.mode == fit_mode::fli ? fli_bug_columns * char_width : 0;
}

// The figures of one rendered picture. They mean something only when ok is set; after a failure
// they keep their zeros, which would otherwise look like a perfect match.
struct measure {
    double blurred = 0;
    double sharp = 0;
    double ssim = 0;         ///< of the luminance seen from afar
    double butteraugli = 0;  ///< of the pictures themselves; negative without the program
    bool ok = false;
};

// Cuts off the columns left of first_column. butteraugli judges whole files and cannot be told to
// skip columns, so the cropping has to happen before the pictures are written.
rgb_image from_column(const rgb_image& picture, int first_column) {
    rgb_image part{picture.width - first_column, picture.height, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = first_column; x < picture.width; ++x) {
            part.pixels.push_back(picture.at(x, y));
        }
    }
    return part;
}

// Debian's butteraugli, when it is installed: its distance between the two pictures.
double butteraugli_distance(const fs::path& dir, const rgb_image& reference, const rgb_image& shown,
                            int first_column) {
    const char* program = "/usr/bin/butteraugli";
    // Distances are not negative, so -1 can stand for a missing figure, here and when the program
    // fails.
    if (!fs::exists(program)) {
        return -1;
    }
    // keep_judged picks up these two files by name, and the next judged picture overwrites them.
    write_png((dir / "judged-reference.png").string(), from_column(reference, first_column));
    write_png((dir / "judged-shown.png").string(), from_column(shown, first_column));
    run_output judged = run(program, {"judged-reference.png", "judged-shown.png"}, dir);
    return judged.status == 0 ? std::atof(judged.out.c_str()) : -1;
}

// Copies the two pictures butteraugli last judged into the folder `keep`, named after the
// photo, the mode and the dither setting.
void keep_judged(const fs::path& dir, const fs::path& keep, const std::string& photo,
                 const std::string& mode, const std::string& setting) {
    fs::create_directories(keep);
    // substr drops the dash of the mode: beach.jpg with -mc and none gives
    // beach_mc_none_reference.png and beach_mc_none_shown.png.
    std::string stem = fs::path(photo).stem().string() + "_" + mode.substr(1) + "_" + setting;
    for (const char* which : {"reference", "shown"}) {
        fs::copy_file(dir / ("judged-" + std::string(which) + ".png"),
                      keep / (stem + "_" + which + ".png"), fs::copy_options::overwrite_existing);
    }
}

// Compares pixel by pixel without blurring, so the grain of a dither counts fully as error. b must
// be at least as large as a, and first_column must lie left of the right edge or there would be
// nothing to divide by.
double mean_ciede2000(const rgb_image& a, const rgb_image& b, int first_column) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = first_column; x < a.width; ++x) {
            sum += ciede2000(rgb_to_lab(a.at(x, y)), rgb_to_lab(b.at(x, y)));
            ++n;
        }
    }
    return sum / n;
}

measure judge(const fs::path& dir, const rgb_image& reference, const mode_entry& mode,
              int first_column) {
    // ok is still false here, so an early return reports a failure to the caller.
    measure m;
    rgb_image shown;
    // The figures pair pixels by position, so a render of another size is treated like a failed
    // program.
    if (!render(dir, mode, shown) || shown.width != reference.width ||
        shown.height != reference.height) {
        return m;
    }
    // All four figures get the same first_column and so cover the same part of the screen.
    m.sharp = mean_ciede2000(reference, shown, first_column);
    m.blurred = blurred_error(reference, shown, first_column);
    m.ssim = structural_similarity(seen_from_afar(reference), seen_from_afar(shown), first_column);
    m.butteraugli = butteraugli_distance(dir, reference, shown, first_column);
    m.ok = true;
    return m;
}

// Takes a steady_clock time, which does not jump when the system time is changed during a run.
double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The naive render of a mode family for one photo: hires for -h, multicolor for the rest.
struct naive_errors {
    measure hires;
    measure multicolor;
    // The same multicolor render, judged without the columns that FLI leaves out, so that the
    // ratio for -fli divides two figures of the same area.
    measure multicolor_without_fli_bug;
};

// These three have names because naive_of needs them as well as the table in main.
const mode_entry hires_entry{"-h", fit_mode::hires, false};
const mode_entry multicolor_entry{"-mc", fit_mode::multicolor, false};
const mode_entry fli_entry{"-fli", fit_mode::fli, false};

naive_errors naive_of(const fs::path& dir, const rgb_image& picture) {
    naive_errors n;
    // Both references pass through the same fitted.png, so each has to be judged before the next
    // one is written. They go through zarnit and zarnit-view like the measured pictures, which
    // makes the figures comparable.
    write_png((dir / "fitted.png").string(), plain_fit(picture, fit_mode::hires));
    n.hires = judge(dir, picture, hires_entry, 0);
    write_png((dir / "fitted.png").string(), plain_fit(picture, fit_mode::multicolor));
    n.multicolor = judge(dir, picture, multicolor_entry, 0);
    // Judges the multicolor file still in place a second time, now from the first column that FLI
    // is measured at.
    n.multicolor_without_fli_bug =
        judge(dir, picture, multicolor_entry, first_measured_column(fli_entry));
    return n;
}

// Picks the divisor of the ratio. MCI and Asslace are divided by the multicolor reference over the
// full width, and -fli by the one with its left columns cut off.
double naive_blurred(const naive_errors& n, const mode_entry& mode) {
    if (mode.mode == fit_mode::hires) {
        return n.hires.blurred;
    }
    return mode.mode == fit_mode::fli ? n.multicolor_without_fli_bug.blurred
                                      : n.multicolor.blurred;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dir = fresh_folder("zarnit-fit-bench");
    std::vector<std::pair<std::string, rgb_image>> photos;
    for (int i = 1; i < argc; ++i) {
        photos.emplace_back(fs::path(argv[i]).filename().string(),
                            screen_sized(read_picture(argv[i])));
    }
    // Fixed seeds, so the generated scenes are the same in every run and their figures can be
    // compared between builds.
    if (photos.empty()) {
        for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
            photos.emplace_back("scene" + std::to_string(seed),
                                testing_support::photo_like_picture(320, 200, seed));
        }
        photos.emplace_back("gradient", testing_support::gradient_picture(320, 200));
    }

    std::printf("%zu pictures, each 320 x 200, taken 1:1.\n", photos.size());
    std::printf(
        "ratio: mean CIEDE2000 between the picture and what the screen shows, both\n"
        "blurred by a Gaussian of sigma 1 in linear light, divided by the same for a\n"
        "naive per-cell render (hires for -h, multicolor for the rest), mean over the\n"
        "pictures; lower is better. FLI leaves out the 24 leftmost pixels; MCI and\n"
        "Asslace mix both frames in linear light. blurred, sharp: the mean CIEDE2000.\n"
        "ssim: SSIM of the luminance, both blurred as above (higher is better).\n"
        "butter: butteraugli's distance of the unblurred pictures (lower is better;\n"
        "-1 without Debian's butteraugli). FLI is judged without its 24 leftmost pixels.\n\n");
    // Filled in the order of photos: naive[p] belongs to photos[p] in the loops below.
    std::vector<naive_errors> naive;
    for (const auto& [name, picture] : photos) {
        naive.push_back(naive_of(dir, picture));
        std::printf("naive %-24s -h %6.3f  -mc %6.3f\n", name.c_str(), naive.back().hires.blurred,
                    naive.back().multicolor.blurred);
    }
    std::printf("\n%-6s %-16s %7s %8s %8s %6s %6s %8s\n", "mode", "dither", "ratio", "blurred",
                "sharp", "ssim", "butter", "fit ms");
    // ZARNIT_BENCH_QUICK=1: the default dither only and no timing, for trying out a change.
    bool quick = std::getenv("ZARNIT_BENCH_QUICK") != nullptr;
    // floyd-steinberg counts as the default dither below: its ratios alone go into default_ratios,
    // so the quick list has to contain it for the closing comparison of -fli and -mc to have data.
    std::vector<const char*> settings = {"none", "bayer4", "bayer8", "floyd-steinberg", "atkinson"};
    if (quick) {
        settings = {"floyd-steinberg"};
    }
    const mode_entry measured_modes[] = {hires_entry, multicolor_entry, fli_entry,
                                         {"-mci", fit_mode::mci, false},
                                         {"-ass", fit_mode::asslace, false}};
    // Mode name to the ratios of its judged pictures, in the order of photos.
    std::map<std::string, std::vector<double>> default_ratios;
    // ZARNIT_BENCH_PER_PHOTO=1: each picture's figures under each row.
    bool per_photo_lines = std::getenv("ZARNIT_BENCH_PER_PHOTO") != nullptr;
    // ZARNIT_BENCH_MODE=-ass: that mode only.
    const char* only_mode = std::getenv("ZARNIT_BENCH_MODE");
    // ZARNIT_BENCH_CALM=off: zarnit-fit's --calm at that level (its default without it).
    const char* calm = std::getenv("ZARNIT_BENCH_CALM");
    // ZARNIT_BENCH_KEEP=folder: the pictures butteraugli judged kept there, for a look at
    // where a photo's worst spot is (butteraugli's third argument draws its heat map).
    const char* keep = std::getenv("ZARNIT_BENCH_KEEP");
    for (const mode_entry& mode : measured_modes) {
        // The whole name must match, dash included.
        if (only_mode != nullptr && std::string(only_mode) != mode.name) {
            continue;
        }
        for (const char* setting : settings) {
            double ratio_sum = 0;
            double blurred_sum = 0;
            double sharp_sum = 0;
            double ssim_sum = 0;
            double butteraugli_sum = 0;
            std::string per_photo;
            double fit_ms = 0;
            int failures = 0;
            for (std::size_t p = 0; p < photos.size(); ++p) {
                // fitted.png from the previous run is replaced further down, so in.png is the only
                // input that changes from picture to picture.
                write_png((dir / "in.png").string(), photos[p].second);
                std::vector<std::string> args = words(mode.name);
                args.insert(args.end(), {"--dither", setting});
                if (calm != nullptr) {
                    args.insert(args.end(), {"--calm", calm});
                }
                args.insert(args.end(), {"in.png", "fitted.png"});
                // The span covers the whole process: its start, reading and writing the PNG files
                // and the fit itself.
                auto start = std::chrono::steady_clock::now();
                if (run(fit_binary(), args, dir).status != 0) {
                    std::printf("  zarnit-fit failed on %s\n", photos[p].first.c_str());
                    ++failures;
                    continue;
                }
                fit_ms += milliseconds_since(start);
                measure m = judge(dir, photos[p].second, mode, first_measured_column(mode));
                if (!m.ok) {
                    std::printf("  zarnit or zarnit-view failed on %s; kept in %s\n",
                                photos[p].first.c_str(), (dir / "failed.png").c_str());
                    // The next run overwrites fitted.png, so the picture that could not be
                    // converted or rendered is put aside. The last such picture is the one that
                    // stays, and its presence keeps the folder from being removed at the end.
                    fs::copy_file(dir / "fitted.png", dir / "failed.png",
                                  fs::copy_options::overwrite_existing);
                    ++failures;
                    continue;
                }
                // A negative distance means that butteraugli gave no judgement, so there is no
                // pair that belongs to this picture.
                if (keep != nullptr && m.butteraugli >= 0) {
                    keep_judged(dir, keep, photos[p].first, mode.name, setting);
                }
                // Below 1 the fit beats the plain reference: a blurred error of 2.0 against 4.0
                // gives 0.5.
                double ratio = m.blurred / naive_blurred(naive[p], mode);
                if (std::string(setting) == "floyd-steinberg") {
                    default_ratios[mode.name].push_back(ratio);
                }
                ratio_sum += ratio;
                blurred_sum += m.blurred;
                sharp_sum += m.sharp;
                ssim_sum += m.ssim;
                butteraugli_sum += m.butteraugli;
                char line[160];
                std::snprintf(line, sizeof line, "    %-24s %7.3f %8.3f %8.3f %6.3f %6.2f\n",
                              photos[p].first.c_str(), ratio, m.blurred, m.sharp, m.ssim,
                              m.butteraugli);
                // Collected rather than printed, because the row of means goes above these lines
                // and is known only after the last picture.
                per_photo += line;
            }
            // Failed pictures are left out of the means. When all of them failed, n is 0 and the
            // row shows zeros instead of dividing by it.
            int n = static_cast<int>(photos.size()) - failures;
            std::printf("%-6s %-16s %7.3f %8.3f %8.3f %6.3f %6.2f %8.0f%s\n", mode.name, setting,
                        n ? ratio_sum / n : 0.0, n ? blurred_sum / n : 0.0, n ? sharp_sum / n : 0.0,
                        n ? ssim_sum / n : 0.0, n ? butteraugli_sum / n : 0.0, n ? fit_ms / n : 0.0,
                        failures ? (" FAILED " + std::to_string(failures)).c_str() : "");
            if (per_photo_lines) {
                std::fputs(per_photo.c_str(), stdout);
            }
            // Shows each row as soon as it is measured, even when the output goes to a pipe or a
            // file.
            std::fflush(stdout);
        }
    }
    // operator[] adds an empty list for a mode that was not measured, so the comparison then runs
    // over 0 pictures. Adding to a std::map leaves references to other entries valid, so fli
    // survives the second lookup.
    const auto& fli = default_ratios["-fli"];
    const auto& mc = default_ratios["-mc"];
    int fli_better = 0;
    for (std::size_t i = 0; i < std::min(fli.size(), mc.size()); ++i) {
        // The comparison adds 1 when -fli has the smaller ratio and 0 otherwise.
        fli_better += fli[i] < mc[i];
    }
    std::printf("\ndefault dither: -fli below -mc on %d of %zu pictures\n", fli_better,
                std::min(fli.size(), mc.size()));
    if (quick) {
        return 0;
    }
    std::printf("\nWhole zarnit-fit runs, median of 7, in ms: wall time / CPU time of the\n"
                "process (the CPU time is what the machine's load does not inflate):\n");
    // The small picture already has the screen's size, while the large one adds the cost of
    // decoding and scaling 1600 x 1200 pixels.
    write_png((dir / "small.png").string(), testing_support::photo_like_picture(320, 200, 7));
    write_png((dir / "large.png").string(), testing_support::photo_like_picture(1600, 1200, 7));
    std::printf("%-9s %16s %16s %16s\n", "mode", "320x200 default", "320x200 none",
                "1600x1200 default");
    for (const mode_entry& mode : modes) {
        // Runs zarnit-fit seven times on one input. The CPU time is the one run() reports for the
        // process; the wall time is taken around the call.
        auto median = [&](const std::string& input, const std::string& dither) {
            std::vector<double> wall;
            std::vector<double> cpu;
            for (int i = 0; i < 7; ++i) {
                std::vector<std::string> args = words(mode.name);
                args.insert(args.end(), {"--dither", dither, input, "timed.png"});
                auto start = std::chrono::steady_clock::now();
                cpu.push_back(run(fit_binary(), args, dir).cpu_ms);
                wall.push_back(milliseconds_since(start));
            }
            // Each list is sorted on its own, so the two medians may come from different runs.
            // Index 3 is the middle of seven and has to change together with the loop count.
            std::sort(wall.begin(), wall.end());
            std::sort(cpu.begin(), cpu.end());
            char text[40];
            std::snprintf(text, sizeof text, "%.0f / %.0f", wall[3], cpu[3]);
            return std::string(text);
        };
        // The calls follow the order of the column headings printed above.
        std::printf("%-9s %16s %16s %16s\n", mode.name,
                    median("small.png", "floyd-steinberg").c_str(),
                    median("small.png", "none").c_str(),
                    median("large.png", "floyd-steinberg").c_str());
    }
    // When a picture was put aside, the folder stays, since the message printed for it points
    // there.
    if (!fs::exists(dir / "failed.png")) {
        fs::remove_all(dir);
    }
    return 0;
}
