#pragma once

namespace zarnit {

/// The version of the project, as CMake's project() names it (the build writes its
/// definition); every program's --version prints it after the program's name.
extern const char* const project_version;

}  // namespace zarnit
