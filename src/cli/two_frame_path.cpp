#include "cli/two_frame_path.h"

#include "common/error.h"
#include "interlace/merge_mci_cram.h"
#include "interlace/two_frame_split.h"

namespace zarnit {

void check_two_frame_settings(const settings& run) {
    // The merge reads each frame as 8 bitmap bytes, one screen byte and one colour RAM byte
    // per cell, the same cells in the same order in both frames.
    check(run.mode != display_mode::fli, "-mci and -ass cannot be combined with -fli");
    check(run.mode != display_mode::hires, "-mci and -ass cannot be combined with -h");
    check(!run.escos, "-mci and -ass cannot be combined with -e or -e2");
    check(!run.unique_chars, "-mci and -ass cannot be combined with -u");
    check(run.custom_height == 0 || run.custom_height == char_height,
          "-mci and -ass need the char height 8 (-y)");
}

frame_backgrounds convert_two_frames(const charlist& cells, const std::string& base_name,
                                     const frame_hub& hub) {
    charlist frame1;
    charlist frame2;
    frame1.reserve(cells.size());
    frame2.reserve(cells.size());
    for (const c64char& cell : cells) {
        handle(cell, frame1, frame2);
    }
    frame_backgrounds backgrounds;
    // Both frames get the same forced background, so without one each searches its own.
    backgrounds.frame1 = hub(frame1, base_name + "1");
    backgrounds.frame2 = hub(frame2, base_name + "2");
    merge_mci_cram(base_name);
    return backgrounds;
}

}  // namespace zarnit
