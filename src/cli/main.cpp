/*
 * Runs the command line with signal clean-up set up first, and reports an exception, also one from
 * finishing standard output, with status 2.
 */
#include <cstdio>
#include <exception>

#include "cli/entry.h"
#include "common/signal_cleanup.h"
#include "common/standard_output.h"

int main(int argc, char** argv) {
    zarnit::clean_up_on_signals();
    try {
        int status = zarnit::run_entry(argc, argv);
        zarnit::finish_standard_output();
        return status;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
