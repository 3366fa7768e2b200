#pragma once

#include <string>
#include <vector>

namespace zarnit {

/// Runs argv[0] (searched on the executable search path when it holds no "/") with the
/// arguments argv[1...] as a child process, no shell in between, and waits for it. The child
/// shares the working directory, standard output and standard error. Returns its exit code.
/// A program that does not exist throws "NAME not found; install it" (NAME without its
/// folder); one that exists but cannot be started counts as exit code 127. A child ended by a
/// signal throws "Command %s killed by signal %d"; a stopped child is killed and reaped, then
/// throws "Command %s stopped by signal %d" (the command being argv joined by spaces).
int run_program(const std::vector<std::string>& argv);

/// The text of `format` (a "%s" for the command, then a "%d") with both filled in.
std::string command_message(const char* format, const std::string& command, int number);

}  // namespace zarnit
