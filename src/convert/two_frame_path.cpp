#include "convert/two_frame_path.h"

#include "common/error.h"
#include "interlace/merge_mci_cram.h"
#include "interlace/two_frame_split.h"

namespace zarnit {

void check_two_frame_settings(const conversion_options& options) {
    // The merge reads each frame as 8 bitmap bytes, one screen byte and one colour RAM byte
    // per cell, the same cells in the same order in both frames.
    check(options.mode != display_mode::fli, "-mci and -ass cannot be combined with -fli");
    check(options.mode != display_mode::hires, "-mci and -ass cannot be combined with -h");
    check(!options.escos, "-mci and -ass cannot be combined with -e or -e2");
    check(!options.unique_chars, "-mci and -ass cannot be combined with -u");
    check(options.custom_height == 0 || options.custom_height == char_height,
          "-mci and -ass need the char height 8 (-y)");
}

two_frames convert_two_frames(const charlist& cells, const frame_hub& hub) {
    two_frames frames;
    {
        charlist frame1;
        charlist frame2;
        frame1.reserve(cells.size());
        frame2.reserve(cells.size());
        for (const c64char& cell : cells) {
            handle(cell, frame1, frame2);
        }
        // Both frames get the same forced background, so without one each searches its own.
        frames.frame1 = hub(frame1);
        frames.frame2 = hub(frame2);
    }
    frames.color_ram = merge_mci_cram(frames.frame1.chars, frames.frame2.chars);
    return frames;
}

}  // namespace zarnit
