// Quality and speed of zarnit-fit's character modes against its bitmap modes. Every photo is
// cropped and scaled to 320 x 200 and fitted in each mode; for the character modes
// zarnit-view renders the written .chr, .scr and .col files. The bench prints the mean
// CIEDE2000 difference between the photo and what the screen shows, both blurred by a
// Gaussian of sigma 1 in linear light, the ratio of each character mode to its bitmap mode,
// and the wall and processor time of every zarnit-fit run.
//
// usage: fit_chars_bench photo ...   (bench/fit_chars.sh runs it on the benchmark photos)

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "color/blurred_error.h"
#include "common/c64.h"
#include "fit/fit_options.h"
#include "fit/target/picture_scaling.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "photo_runs.h"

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
};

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
    fs::path dir = fs::temp_directory_path() / "zarnit-chars-bench";
    fs::create_directories(dir);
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
            totals& t = sums[mode.name];
            std::vector<std::string> args = words(mode.options);
            args.insert(args.end(), {"in.png", "fitted.png"});
            if (mode.characters) {
                args.insert(args.end(), {"fitted.chr", "fitted.scr", "fitted.col"});
            }
            run_output fit = run(ZARNIT_FIT_BINARY, args, dir);
            std::string shown = "fitted.png";
            if (fit.status == 0 && mode.characters) {
                std::vector<std::string> view = words(mode.options);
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
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("\n%-20s %7s %7s %-20s %9s %9s %9s\n", "mode", "error", "ratio", "to", "wall ms",
                "cpu ms", "worst ms");
    for (const measured_mode& mode : measured_modes) {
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
    return 0;
}
