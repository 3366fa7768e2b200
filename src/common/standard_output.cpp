#include "common/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/error.h"

namespace zarnit {

void finish_standard_output() {
    const std::string name = "standard output";
    bool lost_earlier = std::ferror(stdout) != 0;
    if (std::fflush(stdout) != 0) {
        throw error(system_message(name));
    }
    if (lost_earlier) {
        throw error(name + ": write error");
    }
    // Some file systems report a failed write only when the file is closed. A descriptor that
    // was never open has nothing to lose.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        throw error(system_message(name));
    }
}

}  // namespace zarnit
