/*
 * Runs a program as a child and collects its exit status, output and times; the other helpers
 * prepare the folder, the arguments and the photo for such runs. The child writes its standard
 * output to a file in the run's folder, which is read back once the child has ended, so no pipe
 * has to be drained meanwhile. Two runs in one folder must not overlap, because they would share
 * that file.
 */
#include "photo_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/c64.h"
#include "common/error.h"
#include "fit/fit_options.h"
#include "fit/target/picture_scaling.h"

extern char** environ;

namespace zarnit::bench {

namespace fs = std::filesystem;

run_output run(const std::string& program, const std::vector<std::string>& args,
               const fs::path& dir) {
    fs::path out_file = dir / "bench-stdout.txt";
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must neither grow nor go away before the
    // spawn has returned.
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: a relative `dir` is resolved for this file
    // before the child changes folder, just as it is when the parent reads the file below.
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
    // wait4 reports the usage of this child, not a sum over earlier runs.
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

std::filesystem::path fresh_folder(const std::string& stem) {
    std::string folder = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    // mkdtemp replaces the six X in place, so `folder` holds the final name afterwards.
    if (mkdtemp(folder.data()) == nullptr) {
        throw error("cannot make a folder for " + stem + " in " +
                    std::filesystem::temp_directory_path().string());
    }
    return folder;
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

}  // namespace zarnit::bench
