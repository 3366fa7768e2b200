// What the outputs beyond the PNG cost a zarnit-fit run: the same fit of the same picture
// written as .png alone, then with .kla, .prg and .d64 added. Prints the median wall and CPU
// time of each (the CPU time includes the assembler, which zarnit-fit waits for).
//
//   fit_outputs_bench [RUNS]      (default 7)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/png_writer.h"
#include "support/synthetic_pictures.h"

extern char** environ;

namespace {

struct measured {
    double wall_ms = 0;
    double cpu_ms = 0;
    int status = -1;
};

measured run(std::vector<std::string> args, const std::string& folder) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    measured m;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return m;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    m.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return m;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::string folder = (std::filesystem::temp_directory_path() / "zarnit-fit-outputs-XXXXXX");
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // A photo-like picture larger than the screen, so that every run scales and dithers.
    zarnit::write_png(folder + "/photo.png",
                      zarnit::testing_support::photo_like_picture(1024, 768, 11));
    struct output_case {
        const char* name;
        std::vector<std::string> outputs;
    };
    const output_case cases[] = {
        {".png", {"out.png"}},
        {".png .kla", {"out.png", "out.kla"}},
        {".png .kla .prg", {"out.png", "out.kla", "out.prg"}},
        {".png .kla .prg .d64", {"out.png", "out.kla", "out.prg", "out.d64"}},
    };
    std::printf("zarnit-fit -mc photo.png (1024 x 768), median of %d runs\n", runs);
    std::printf("%-22s %10s %10s %6s\n", "outputs", "wall ms", "CPU ms", "exit");
    for (const output_case& c : cases) {
        std::vector<double> wall;
        std::vector<double> cpu;
        int status = 0;
        for (int i = 0; i < runs; ++i) {
            std::vector<std::string> args = {ZARNIT_FIT_BINARY, "-mc", "photo.png"};
            args.insert(args.end(), c.outputs.begin(), c.outputs.end());
            measured m = run(args, folder);
            wall.push_back(m.wall_ms);
            cpu.push_back(m.cpu_ms);
            status = std::max(status, m.status);
        }
        std::printf("%-22s %10.1f %10.1f %6d\n", c.name, median(wall), median(cpu), status);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
