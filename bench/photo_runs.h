// What the photo benchmarks share: running a program as a child, and the photo at the
// screen's size.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "picture/rgb_image.h"

namespace zarnit::bench {

/// How a child process ended and what it printed.
struct run_output {
    int status = -1;   ///< exit status; 128 when a signal ended it, -1 when it did not start
    std::string out;   ///< its standard output (standard error goes to /dev/null)
    double cpu_ms = 0;   ///< user and system time of the child
    double wall_ms = 0;  ///< from the start to its end
};

/// Runs `program` with `args` in the folder `dir` and waits for it.
run_output run(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& dir);

/// A new empty folder of its own under the system's temporary folder, named `stem` and a
/// random tail, so that benchmarks run at the same time never share their files; throws
/// when it cannot be made.
std::filesystem::path fresh_folder(const std::string& stem);

/// The words of `text`, split at white space: "-e2 -mc" as arguments.
std::vector<std::string> words(const std::string& text);

/// The photo cropped to the screen's proportions and scaled to 320 x 200: what the fit gets
/// and what its result is measured against.
rgb_image screen_sized(const rgb_image& photo);

}  // namespace zarnit::bench
