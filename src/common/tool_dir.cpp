/*
 * Cuts the path just after its last separator: "bin/acme" gives "bin/", "acme" gives "".
 */
#include "common/tool_dir.h"

namespace zarnit {

std::string tool_dir_of(const std::string& invocation_path) {
    std::size_t last = invocation_path.find_last_of("/\\|");
    return last == std::string::npos ? std::string() : invocation_path.substr(0, last + 1);
}

}  // namespace zarnit
