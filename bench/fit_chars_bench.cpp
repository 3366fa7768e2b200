// Quality and speed of zarnit-fit's character modes against its bitmap modes. Every photo is
// cropped and scaled to 320 x 200 and fitted in each mode; for the character modes
// zarnit-view renders the written .chr, .scr and .col files. The bench prints the mean
// CIEDE2000 difference between the photo and what the screen shows, both blurred by a
// Gaussian of sigma 1 in linear light, the ratio of each character mode to its bitmap mode,
// and the wall and processor time of every zarnit-fit run.
//
// PETSCII is fitted over a font of our own (block graphics, bars, lines and scattered bits
// with their reversed twins, the shapes of the machine's set) and compared with the plain
// choice of the font's glyph and colour nearest to each cell (CIE76 pixel by pixel, on the
// background zarnit-fit chose).
//
// usage: fit_chars_bench photo ...   (bench/fit_chars.sh runs it on the benchmark photos;
//        ZARNIT_BENCH_MODES, see measured())

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "color/blurred_error.h"
#include "color/lab_color.h"
#include "color/palette.h"
#include "common/c64.h"
#include "fit/fit_options.h"
#include "fit/target/picture_scaling.h"
#include "photo_runs.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"

namespace {

using namespace zarnit;
using namespace zarnit::bench;
namespace fs = std::filesystem;

// zarnit-view's options for the shared colours that zarnit-fit printed ("background: 6").
std::vector<std::string> shared_color_options(const std::string& printed) {
    std::vector<std::string> out;
    std::istringstream in(printed);
    for (std::string name, value; in >> name >> value;) {
        if (name == "background:") {
            out.insert(out.end(), {"-bg", value});
        } else if (name == "d022:" || name == "d023:" || name == "d024:") {
            out.insert(out.end(), {"-" + name.substr(0, 4), value});
        }
    }
    return out;
}

struct measured_mode {
    const char* name;
    const char* options;
    bool characters;
    const char* compared_with;  ///< the mode its error is a ratio to, or nullptr
};

const measured_mode measured_modes[] = {
    {"hires bitmap", "-h", false, nullptr},
    {"multicolor bitmap", "-mc", false, nullptr},
    {"hires chars", "-chars", true, "hires bitmap"},
    {"multicolor chars", "-chars -mc", true, "multicolor bitmap"},
    {"ECM", "-ecm", true, "hires bitmap"},
    {"PETSCII", "-petscii --font font.bin", true, "nearest glyphs"},
};

// 128 glyphs of our own and their reversed twins, the shapes of the machine's graphics:
// the 16 quadrant blocks (space, halves, quarters and their 2 x 2 combinations), bars from
// each side in eighths, checks and half checks, single lines in every row and every column,
// the two diagonals, then scattered bits in place of letters.
std::uint8_t block_font_row(int code, int row, std::uint32_t& state) {
    constexpr std::uint8_t check[2] = {0x55, 0xaa};
    if (code < 16) {
        int quadrant = (row < 4 ? 0 : 2);
        return static_cast<std::uint8_t>(((code >> quadrant) & 1 ? 0xf0 : 0) |
                                         ((code >> (quadrant + 1)) & 1 ? 0x0f : 0));
    }
    if (code < 24) {
        return row < code - 16 ? 0xff : 0;
    }
    if (code < 32) {
        return static_cast<std::uint8_t>(0xff << (code - 24));
    }
    switch (code) {
        case 32:
            return 0;
        case 33:
        case 34:
            return check[(row + code) % 2];
        case 35:  // upper half checked
            return row < 4 ? check[row % 2] : 0;
        case 36:  // left half checked
            return check[row % 2] & 0xf0;
        case 37:
            return static_cast<std::uint8_t>(0x80 >> row);
        case 38:
            return static_cast<std::uint8_t>(0x01 << row);
        default:
            break;
    }
    if (code < 47) {  // a line across, in row code - 39
        return row == code - 39 ? 0xff : 0;
    }
    if (code < 55) {  // a line down, in column code - 47
        return static_cast<std::uint8_t>(0x80 >> (code - 47));
    }
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
}

std::vector<std::uint8_t> block_font() {
    std::vector<std::uint8_t> font(2048);
    std::uint32_t state = 7;
    for (int code = 0; code < 128; ++code) {
        for (int row = 0; row < 8; ++row) {
            std::uint8_t bits = block_font_row(code, row, state);
            font[static_cast<std::size_t>(code * 8 + row)] = bits;
            font[static_cast<std::size_t>((code + 128) * 8 + row)] =
                static_cast<std::uint8_t>(~bits);
        }
    }
    return font;
}

// The plain baseline: every cell the font's glyph and colour nearest to the photo, pixel by
// pixel, over `background`.
rgb_image nearest_glyphs(const rgb_image& photo, const std::vector<std::uint8_t>& font,
                         int background) {
    rgb_image out = photo;
    std::array<lab, 16> colors;
    for (int c = 0; c < 16; ++c) {
        colors[static_cast<std::size_t>(c)] =
            rgb_to_lab(rgb_of_packed(palette[static_cast<std::size_t>(c)]));
    }
    for (int cell = 0; cell < 1000; ++cell) {
        int left = cell % 40 * 8;
        int top = cell / 40 * 8;
        std::array<std::array<float, 16>, 64> distance;
        for (int p = 0; p < 64; ++p) {
            lab pixel = rgb_to_lab(photo.at(left + p % 8, top + p / 8));
            for (int c = 0; c < 16; ++c) {
                distance[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)] =
                    delta_e76(pixel, colors[static_cast<std::size_t>(c)]);
            }
        }
        float best = 0;
        int best_glyph = 0;
        int best_color = 0;
        for (int glyph = 0; glyph < 256; ++glyph) {
            for (int color = 0; color < 16; ++color) {
                float cost = 0;
                for (int p = 0; p < 64; ++p) {
                    bool set =
                        (font[static_cast<std::size_t>(glyph * 8 + p / 8)] >> (7 - p % 8)) & 1;
                    cost += distance[static_cast<std::size_t>(p)]
                                    [static_cast<std::size_t>(set ? color : background)];
                }
                if ((glyph == 0 && color == 0) || cost < best) {
                    best = cost;
                    best_glyph = glyph;
                    best_color = color;
                }
            }
        }
        for (int p = 0; p < 64; ++p) {
            bool set = (font[static_cast<std::size_t>(best_glyph * 8 + p / 8)] >> (7 - p % 8)) & 1;
            out.set(
                left + p % 8, top + p / 8,
                rgb_of_packed(palette[static_cast<std::size_t>(set ? best_color : background)]));
        }
    }
    return out;
}

// ZARNIT_BENCH_MODES="PETSCII,ECM" measures only the modes named (and those they are
// compared with); unset, every mode.
bool measured(const measured_mode& mode) {
    const char* only = std::getenv("ZARNIT_BENCH_MODES");
    if (only == nullptr || *only == 0) {
        return true;
    }
    std::string list = std::string(",") + only + ",";
    for (const measured_mode& m : measured_modes) {
        if (list.find("," + std::string(m.name) + ",") != std::string::npos &&
            (m.name == std::string(mode.name) ||
             (m.compared_with && m.compared_with == std::string(mode.name)))) {
            return true;
        }
    }
    return false;
}

struct totals {
    double error = 0;
    double ratio = 0;
    double wall_ms = 0;
    double cpu_ms = 0;
    double worst_wall_ms = 0;
    int failures = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fit_chars_bench photo ...\n");
        return 2;
    }
    fs::path dir = fresh_folder("zarnit-chars-bench");
    std::vector<std::uint8_t> font = block_font();
    {
        std::ofstream file(dir / "font.bin", std::ios::binary);
        file.write(reinterpret_cast<const char*>(font.data()),
                   static_cast<std::streamsize>(font.size()));
    }
    std::printf(
        "error: mean CIEDE2000 between the photo (cropped and scaled to 320 x 200) and\n"
        "what the screen shows, both blurred by a Gaussian of sigma 1 in linear light;\n"
        "ratio: to the bitmap mode named, mean over the photos; times per zarnit-fit run.\n\n");
    std::map<std::string, totals> sums;
    std::map<std::string, double> errors_of_photo;
    int photos = argc - 1;
    for (int i = 1; i < argc; ++i) {
        rgb_image picture = screen_sized(read_picture(argv[i]));
        write_png((dir / "in.png").string(), picture);
        std::printf("%-24s", fs::path(argv[i]).filename().c_str());
        for (const measured_mode& mode : measured_modes) {
            if (!measured(mode)) {
                continue;
            }
            totals& t = sums[mode.name];
            std::vector<std::string> args = words(mode.options);
            args.insert(args.end(), {"in.png", "fitted.png"});
            if (mode.characters) {
                args.insert(args.end(), {"fitted.chr", "fitted.scr", "fitted.col"});
            }
            run_output fit = run(ZARNIT_FIT_BINARY, args, dir);
            std::string shown = "fitted.png";
            if (fit.status == 0 && mode.characters) {
                // A PETSCII screen is a hires character screen of the font's glyphs.
                std::vector<std::string> view = std::string(mode.name) == "PETSCII"
                                                    ? std::vector<std::string>{"-chars"}
                                                    : words(mode.options);
                std::vector<std::string> colors = shared_color_options(fit.out);
                view.insert(view.end(), colors.begin(), colors.end());
                view.insert(view.end(), {"fitted.chr", "shown.png"});
                fit.status = run(ZARNIT_VIEW_BINARY, view, dir).status;
                shown = "shown.png";
            }
            if (fit.status != 0) {
                ++t.failures;
                std::printf("  %s FAILED", mode.options);
                continue;
            }
            if (std::string(mode.compared_with ? mode.compared_with : "") == "nearest glyphs") {
                int background = std::stoi(fit.out.substr(fit.out.find("background: ") + 12));
                double plain = blurred_error(picture, nearest_glyphs(picture, font, background));
                errors_of_photo["nearest glyphs"] = plain;
                sums["nearest glyphs"].error += plain;
            }
            double error = blurred_error(picture, read_picture((dir / shown).string()));
            errors_of_photo[mode.name] = error;
            t.error += error;
            t.wall_ms += fit.wall_ms;
            t.cpu_ms += fit.cpu_ms;
            t.worst_wall_ms = std::max(t.worst_wall_ms, fit.wall_ms);
            if (mode.compared_with) {
                t.ratio += error / errors_of_photo[mode.compared_with];
            }
            std::printf("  %s %.3f", mode.options, error);
            if (std::string(mode.compared_with ? mode.compared_with : "") == "nearest glyphs") {
                std::printf(" (nearest glyphs %.3f)", errors_of_photo["nearest glyphs"]);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\n%-20s %7s %7s %-20s %9s %9s %9s\n", "mode", "error", "ratio", "to", "wall ms",
                "cpu ms", "worst ms");
    for (const measured_mode& mode : measured_modes) {
        if (!measured(mode)) {
            continue;
        }
        const totals& t = sums[mode.name];
        int n = photos - t.failures;
        if (n == 0) {
            std::printf("%-20s failed on every photo\n", mode.name);
            continue;
        }
        std::printf("%-20s %7.3f %7s %-20s %9.0f %9.0f %9.0f%s\n", mode.name, t.error / n,
                    mode.compared_with ? std::to_string(t.ratio / n).substr(0, 5).c_str() : "",
                    mode.compared_with ? mode.compared_with : "", t.wall_ms / n, t.cpu_ms / n,
                    t.worst_wall_ms, t.failures ? " (some FAILED)" : "");
    }
    if (sums.count("nearest glyphs")) {
        std::printf("%-20s %7.3f   (the plain baseline of PETSCII)\n", "nearest glyphs",
                    sums["nearest glyphs"].error / photos);
    }
    fs::remove_all(dir);
    return 0;
}
