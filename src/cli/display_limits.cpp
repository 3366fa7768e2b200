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
void check_fli_settings(const settings& run) {
    check(!run.escos, "-fli cannot be combined with -e or -e2");
    check(has_char_height(run), "-fli needs the char height 8 (-y)");
}

// Every display program shows one 40 x 25 cell screen from a plain bitmap, its screen RAM and
// colour RAM, laid out cell by cell in rows of 40.
void check_display_program(const settings& run, const std::string& base_name, int width,
                           int height) {
    check(!run.escos,
          "-p cannot be combined with -e or -e2: there is no display program for ESCOS");
    check(!run.unique_chars,
          "-p cannot be combined with -u: the display programs show a bitmap, not unique cells");
    check(has_char_height(run), "-p needs the char height 8 (-y)");
    if (width != screen_width || height != screen_height) {
        throw error(base_name + ": the display program (-p) shows pictures of 320 x 200 pixels, " +
                    "not " + std::to_string(width) + " x " + std::to_string(height));
    }
}

}  // namespace

void check_output_can_be_shown(const settings& run, const std::string& base_name, int width,
                               int height) {
    if (run.mode == display_mode::fli) {
        check_fli_settings(run);
    }
    if (run.generate_prg) {
        check_display_program(run, base_name, width, height);
    }
}

}  // namespace zarnit
