#include "cli/command_line.h"

namespace zarnit {

settings parse_command_line(int argc, char** argv) {
    settings run;
    for (int i = 1; i < argc; ++i) {
        run.files.emplace_back(argv[i]);
    }
    return run;
}

}  // namespace zarnit
