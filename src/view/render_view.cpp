/*
 * Takes the viewer's settings to the finished image: load, render, add the border, enlarge.
 * Character screens branch off first to their own renderer; other names are tried as a display
 * program, then as a paint program's file, and otherwise stand for zarnit's data files.
 * view_input_files makes the same choices in the same order, so a new kind of input must be added
 * to both.
 */
#include "view/render_view.h"

#include <string>

#include "common/error.h"
#include "view/char_view.h"
#include "view/editor_files.h"
#include "view/program_files.h"
#include "view/render_picture.h"
#include "view/view_picture.h"
#include "view/zarnit_files.h"

namespace zarnit {

rgb_image render_view(const view_settings& view) {
    if (view.characters || names_char_program(view.picture)) {
        rgb_image shown = render_char_view(view);
        return view.scale == 1 ? shown : enlarge(shown, view.scale);
    }
    c64_picture picture = names_program_file(view.picture)  ? load_program_file(view)
                          : names_editor_file(view.picture) ? load_editor_file(view)
                                                            : load_zarnit_files(view);
    // Checked after loading, because a program or paint file brings its own mode.
    check(!view.fli_bug_data || (picture.mode == display_mode::fli && !picture.interlace),
          "zarnit-view: -flidata applies to -fli only");
    rgb_image shown =
        render_picture(picture, view.frame, view.picture,
                       view.fli_bug_data ? fli_bug_area::data : fli_bug_area::machine);
    if (view.with_border) {
        // The border goes on before the enlargement, so it grows with the picture and counts
        // towards the limit below.
        shown = add_border(shown, picture.border);
    }
    // Bounds what -scale asks for, with room for a PAL screen and its border at scale 16.
    constexpr long long largest_output_pixels = 32LL * 1024 * 1024;
    // The cast makes the whole product long long: 384 by 272 pixels at scale 16 give 26738688,
    // below the limit of 33554432.
    long long output_pixels =
        static_cast<long long>(shown.width) * shown.height * view.scale * view.scale;
    check(output_pixels <= largest_output_pixels,
          "zarnit-view: the PNG would have " + std::to_string(output_pixels) +
              " pixels, more than the " + std::to_string(largest_output_pixels) +
              " that zarnit-view writes; give a smaller -scale");
    return view.scale == 1 ? shown : enlarge(shown, view.scale);
}

std::vector<std::string> view_input_files(const view_settings& view) {
    if (view.characters || names_char_program(view.picture)) {
        return char_view_files(view);
    }
    return names_program_file(view.picture) || names_editor_file(view.picture)
               ? std::vector<std::string>{view.picture}
               : zarnit_input_files(view);
}

}  // namespace zarnit
