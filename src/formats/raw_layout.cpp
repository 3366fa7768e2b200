/*
 * Defines which raw files each layout consists of, and the suffix, part and frame of each. A
 * caller first derives the layout from the picture's mode and flags, then either walks its files
 * in table order or asks for a single suffix.
 */
#include "formats/raw_layout.h"

#include <array>

#include "common/error.h"

namespace zarnit {
namespace {

constexpr std::array<raw_file_entry, 2> hires_files = {{
    {".bin", raw_part::bitmap, 0},
    {"-v.bin", raw_part::screen, 0},
}};

// ESCOS multicolor blocks have no screen RAM: their "-v.bin" stays empty.
constexpr std::array<raw_file_entry, 3> color_ram_files = {{
    {".bin", raw_part::bitmap, 0},
    {"-c.bin", raw_part::color_ram, 0},
    {"-v.bin", raw_part::screen, 0},
}};

// One sprite colour per block.
constexpr std::array<raw_file_entry, 2> escos_hires_files = {{
    {".bin", raw_part::bitmap, 0},
    {"-colors.bin", raw_part::color_ram, 0},
}};

// Both frames share one colour RAM, listed under frame 0; a lookup for it with frame 1 fails.
constexpr std::array<raw_file_entry, 5> two_frame_files = {{
    {"1.bin", raw_part::bitmap, 0},
    {"1-v.bin", raw_part::screen, 0},
    {"2.bin", raw_part::bitmap, 1},
    {"2-v.bin", raw_part::screen, 1},
    {"-c.bin", raw_part::color_ram, 0},
}};

}  // namespace

// The spans refer to constant tables with static storage, so they stay valid after the call.
std::span<const raw_file_entry> raw_layout_files(raw_layout layout) {
    switch (layout) {
        case raw_layout::hires:
            return hires_files;
        case raw_layout::color_ram:
            return color_ram_files;
        case raw_layout::escos_hires:
            return escos_hires_files;
        case raw_layout::two_frames:
            return two_frame_files;
        case raw_layout::characters:
            // The character modes' files (.chr, .scr, .col) are zarnit-fit's; zarnit has none.
            break;
    }
    return {};
}

// Interlace is tested first and overrides the mode and ESCOS. The ESCOS flag matters only for
// hires; other modes use the colour RAM layout with or without it. The characters layout is never
// returned.
raw_layout raw_layout_of(display_mode mode, bool interlace, bool escos) {
    if (interlace) {
        return raw_layout::two_frames;
    }
    if (mode == display_mode::hires) {
        return escos ? raw_layout::escos_hires : raw_layout::hires;
    }
    return raw_layout::color_ram;
}

// Two frames, screen and frame 1 give "2-v.bin". A combination absent from the table throws, such
// as colour RAM in the hires layout or anything in the characters layout, which has no entries.
const char* raw_suffix(raw_layout layout, raw_part part, int frame) {
    for (const raw_file_entry& file : raw_layout_files(layout)) {
        if (file.part == part && file.frame == frame) {
            return file.suffix;
        }
    }
    throw error("internal error: a raw file that the layout lacks");
}

}  // namespace zarnit
