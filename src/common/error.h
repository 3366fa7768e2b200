// The ground floor: errors, files in and out, child processes, pictures in memory, constants.
#pragma once

#include <stdexcept>
#include <string>

namespace zarnit {

/// The one error type of the system: a step that cannot go on throws it with its message.
/// Only the programs' entries catch it.
struct error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Throws an error with `what_broke` when an internal condition does not hold.
inline void check(bool condition, const std::string& what_broke) {
    if (!condition) {
        throw error(what_broke);
    }
}

/// "path: <system message for errno>", for a failed system call on a file.
std::string system_message(const std::string& path);

}  // namespace zarnit
