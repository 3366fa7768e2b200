// Quality and speed of zarnit-fit's character modes against its bitmap modes. Every photo is
// cropped and scaled to 320 x 200 and fitted in each mode; for the character modes
// zarnit-view renders the written .chr, .scr and .col files. The bench prints the mean
// CIEDE2000 difference between the photo and what the screen shows, both blurred by a
// Gaussian of sigma 1 in linear light, the ratio of each character mode to its bitmap mode,
// and the wall and processor time of every zarnit-fit run.
//
// usage: fit_chars_bench photo ...   (bench/fit_chars.sh runs it on the benchmark photos)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "color/blurred_error.h"
#include "common/c64.h"
#include "fit/fit_options.h"
#include "fit/target/picture_scaling.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"

extern char** environ;

namespace {

using namespace zarnit;
namespace fs = std::filesystem;

struct run_output {
    int status = -1;
    std::string out;
    double cpu_ms = 0;
    double wall_ms = 0;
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
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    run_output result;
    if (spawned != 0) {
        return result;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    result.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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

rgb_image screen_sized(const rgb_image& photo) {
    scale_request r;
    r.width = screen_width;
    r.height = screen_height;
    r.kind = scale_kind::fill;
    return scale_picture(photo, r);
}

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
