#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zarnit {

/// How a child process ended.
struct program_outcome {
    enum class how { exited, killed, stopped, timed_out };
    how ending = how::exited;
    int number = 0;  ///< the exit code, or the signal that killed or stopped it
};

/// Runs argv[0] (searched on the executable search path when it holds no "/") with the
/// arguments argv[1...] as a child process, no shell in between, and waits for it, at most
/// `limit`: then the child is killed and reaped and the outcome is `timed_out`. The child
/// shares the working directory, standard output and standard error; while it runs, a
/// SIGINT, SIGTERM or SIGHUP that ends this program ends it too (see signal_cleanup). A
/// program that does not exist throws "NAME not found; install it" (NAME without its
/// folder); one that exists but cannot be started counts as exit code 127. A stopped child is
/// killed and reaped, and its outcome is `stopped`.
program_outcome run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

/// The text of `format` (a "%s" for the command, then a "%d") with both filled in.
std::string command_message(const char* format, const std::string& command, int number);

}  // namespace zarnit
