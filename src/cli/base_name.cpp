/*
 * Gets the system name from uname and builds output prefixes from file arguments, rewriting
 * backslashes when that name marks Cygwin.
 */
#include "cli/base_name.h"

#include <sys/utsname.h>

#include <algorithm>

namespace zarnit {

std::string running_system_name() {
    struct utsname names;
    if (uname(&names) != 0) {
        // An empty name fails the Cygwin test, so backslashes then stay.
        return "";
    }
    return names.sysname;
}

bool is_cygwin(std::string_view system_name) {
    return system_name.starts_with("CYGWIN");
}

std::string make_base_name(const std::string& file_argument, std::string_view system_name) {
    std::string base_name = file_argument;
    if (is_cygwin(system_name)) {
        std::replace(base_name.begin(), base_name.end(), '\\', '/');
    }
    return base_name;
}

}  // namespace zarnit
