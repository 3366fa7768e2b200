#include <cstdio>
#include <exception>

#include "cli/entry.h"

int main(int argc, char** argv) {
    try {
        return zarnit::run_entry(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
