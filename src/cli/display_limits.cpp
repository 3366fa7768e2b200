#include "cli/display_limits.h"

#include "common/c64.h"
#include "common/error.h"

namespace zarnit {

namespace {

bool has_char_height(const settings& run) {
    return run.custom_height == 0 || run.custom_height == char_height;
}

// The FLI display gives each of the eight pixel rows of a cell its own screen RAM, and the
// encoder lays out one screen per row of an 8-row cell.
const char* fli_refusal(const settings& run) {
    if (run.escos) {
        return "-fli cannot be combined with -e or -e2";
    }
    if (!has_char_height(run)) {
        return "-fli needs the char height 8 (-y)";
    }
    return nullptr;
}

// Every display program shows one 40 x 25 cell screen from a plain bitmap, its screen RAM and
// colour RAM, laid out cell by cell in rows of 40.
std::string display_program_refusal(const settings& run, int width, int height) {
    if (run.escos) {
        return "-p cannot be combined with -e or -e2: there is no display program for ESCOS";
    }
    if (run.unique_chars) {
        return "-p cannot be combined with -u: the display programs show a bitmap, not unique "
               "cells";
    }
    if (!has_char_height(run)) {
        return "-p needs the char height 8 (-y)";
    }
    if (width != screen_width || height != screen_height) {
        return "the display program (-p) shows pictures of 320 x 200 pixels, not " +
               std::to_string(width) + " x " + std::to_string(height);
    }
    return "";
}

}  // namespace

void check_output_can_be_shown(const settings& run, const std::string& base_name, int width,
                               int height) {
    if (run.mode == display_mode::fli) {
        if (const char* refusal = fli_refusal(run)) {
            throw error(base_name + ": " + refusal);
        }
    }
    if (run.generate_prg) {
        std::string refusal = display_program_refusal(run, width, height);
        if (!refusal.empty()) {
            throw error(base_name + ": " + refusal);
        }
    }
}

}  // namespace zarnit
