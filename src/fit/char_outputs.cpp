/*
 * Serialises a fitted character screen to the bytes of the output kind asked for, and separately
 * prints its shared colours to standard output, leaving the screen unchanged.
 */
#include "fit/char_outputs.h"

#include <cstdio>

#include "common/error.h"
#include "formats/char_files.h"
#include "formats/petscii_stream.h"

namespace zarnit {

std::vector<std::uint8_t> char_output_bytes(const fit_output& output, const char_screen& screen,
                                            font_half half) {
    switch (output.kind) {
        case fit_output_kind::glyphs:
            return glyph_file_bytes(screen);
        case fit_output_kind::codes:
            return screen_file_bytes(screen);
        case fit_output_kind::colors:
            return color_file_bytes(screen);
        case fit_output_kind::petscii:
            // Only this format depends on `half`; the other three ignore it.
            return petscii_stream_bytes(screen, half);
        // Any other kind falls out of the switch to the throw below, so a wrong call fails with
        // the output's path.
        default:
            break;
    }
    throw error("internal error: " + output.path + " is no character file");
}

void print_shared_colors(const char_screen& screen) {
    std::printf("background: %d\n", screen.backgrounds[0]);
    // The tests add up: ecm prints four lines, multicolor three, other kinds just the background.
    if (screen.kind == char_screen_kind::multicolor || screen.kind == char_screen_kind::ecm) {
        std::printf("d022: %d\n", screen.backgrounds[1]);
        std::printf("d023: %d\n", screen.backgrounds[2]);
    }
    if (screen.kind == char_screen_kind::ecm) {
        std::printf("d024: %d\n", screen.backgrounds[3]);
    }
}

}  // namespace zarnit
