#include <cstdio>
#include <exception>

#include "cli/command_line.h"
#include "cli/convert_file.h"

int main(int argc, char** argv) {
    try {
        zarnit::settings run = zarnit::parse_command_line(argc, argv);
        for (const std::string& file : run.files) {
            zarnit::convert_file(run, file);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
