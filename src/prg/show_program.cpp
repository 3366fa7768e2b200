/*
 * Turns converted C64 pictures into slideshow programs and reads such programs back. On the way
 * out, make_show_slide crunches a picture into a slide, split_into_shows groups the slides by what
 * fits, and make_show_program lays one group out, writes assembler source with the binaries it
 * includes, and assembles them. On the way back, read_show_program checks the table, decrunches
 * each picture on a memory model, and picture_of_shown turns the result into a conversion again.
 * Both the grouping and the final program get their addresses from lay_out_show, so they agree on
 * what fits. A tune has to pass check_show_music first, because the later steps test it only
 * against the second frame's memory.
 */
#include "prg/show_program.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "common/error.h"
#include "common/output_set.h"
#include "common/printable.h"
#include "crunch/cruncher.h"
#include "crunch/decruncher_model.h"
#include "prg/asm6510.h"
#include "prg/crunched_program.h"
#include "prg/generate_prg.h"
#include "prg/private_folder.h"
#include "prg/show_asm.h"

namespace zarnit {
namespace {

// Where the show's VIC bank holds the picture on screen.
constexpr int show_screen = 0xc000;
// Used by plain multicolor pictures only. FLI's eight screens and Asslace's sprite shape cover
// this address, which is why those kinds keep their colours at $0400 instead.
constexpr int show_colors = 0xc400;
constexpr int show_bitmap = 0xe000;
// FLI's, MCI's and Asslace's colour RAM copy, the second frame's bank, Asslace's sprite
// shapes (right behind each frame's screen RAM) and its sprite code.
constexpr int show_frame_colors = 0x0400;
constexpr int show_screen2 = 0x8000;
constexpr int show_bitmap2 = 0xa000;
// The most bytes Asslace's sprite code takes (the assembler checks it).
constexpr int asslace_code_size = 0x1400;
// A screen uses 1000 of these 1024 bytes; the VIC reads its eight sprite pointers from the last
// eight.
constexpr int screen_bank_size = 1024;
constexpr int sprite_pointers = 0x3f8;
constexpr int asslace_sprites = 7;
// A sprite pointer counts blocks of 64 bytes from the bank's start, and $10 * 64 = $400. The same
// value therefore serves $C400 in the first bank and $8400 in the second.
constexpr int asslace_shape_block = 0x10;  // the shape at bank + $400
constexpr int sprite_size = 64;
constexpr int sprite_rows = 21;
constexpr int bitmap_size = 8000;
constexpr int cells = 1000;
// 8192 bytes, so FLI's screens run from $C000 to $DFFF and end right where the bitmap begins.
constexpr int fli_screens_size = 8 * screen_bank_size;
// $D016: 40 columns, and multicolor mode; MCI's second frame one pixel to the right.
constexpr int control_hires = 0x08;
constexpr int control_multicolor = 0x18;
// The multicolor value with a horizontal scroll of 1 in its low three bits.
constexpr int control_shifted = 0x19;
// The PAL rate. It turns seconds into the frame count the raster interrupt works with: 5 seconds
// become 250 frames.
constexpr int frames_per_second = 50;

// Pads to four digits but does not cut at four: the buffer has room for "$", six digits and the
// terminator.
std::string hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", value);
    return text;
}

// Checks the size of the first frame's bitmap only; kind_in_shows checks the second frame's when
// there is one.
bool full_screen(const c64_picture& picture) {
    return !picture.escos && picture.char_map.empty() && picture.overlay_sprites.empty() &&
           picture.columns == 40 && picture.rows == 25 &&
           picture.frames[0].bitmap.size() == bitmap_size;
}

// The kind of show picture the conversion is, or nothing when shows cannot hold it.
std::optional<show_kind> kind_in_shows(const c64_picture& picture) {
    if (!full_screen(picture)) {
        return std::nullopt;
    }
    // Every buffer size is compared exactly, because show_segments copies the buffers to fixed
    // addresses without looking at their sizes again.
    const c64_frame& first = picture.frames[0];
    bool colors = picture.color_ram.size() == cells;
    // Two-frame pictures are settled entirely in this branch, so an interlaced picture in hires or
    // FLI mode is refused and cannot pass as a single-frame one below.
    if (picture.interlace) {
        const c64_frame& second = picture.frames[1];
        bool frames = first.screen.size() == cells && second.screen.size() == cells &&
                      second.bitmap.size() == bitmap_size && colors;
        if (frames && picture.mode == display_mode::multicolor) {
            return show_kind::mci;
        }
        if (frames && picture.mode == display_mode::asslace) {
            return show_kind::asslace;
        }
        return std::nullopt;
    }
    if (picture.mode == display_mode::fli) {
        // A slide has one background byte for the whole picture, so FLI with a background per line
        // cannot be held.
        bool plain_background = picture.line_backgrounds.empty();
        if (first.screen.size() == fli_screens_size && colors && plain_background) {
            return show_kind::fli;
        }
        return std::nullopt;
    }
    if (first.screen.size() != cells) {
        return std::nullopt;
    }
    // Hires needs no colour RAM and passes whatever its size; multicolor takes its third cell
    // colour from there and must have all 1000 bytes.
    if (picture.mode == display_mode::hires ||
        (picture.mode == display_mode::multicolor && colors)) {
        return show_kind::plain;
    }
    return std::nullopt;
}

// A frame's screen RAM with Asslace's sprite pointers and its shape behind it: rows of
// $55 and $AA in turn from `first_row`, as the raster code expects them at the start.
std::vector<std::uint8_t> asslace_screen(const std::vector<std::uint8_t>& screen,
                                         std::uint8_t first_row) {
    std::vector<std::uint8_t> bytes = screen;
    // Grows the 1000 screen bytes to 1088: 24 bytes up to the end of the 1K block, then 64 for the
    // shape. The new bytes are zero, and the pointers and rows are written over them.
    bytes.resize(screen_bank_size + sprite_size, 0);
    // Seven pointers, at offsets $3F8 to $3FE; the eighth sprite's pointer stays zero.
    std::fill_n(bytes.begin() + sprite_pointers, asslace_sprites, asslace_shape_block);
    std::uint8_t row = first_row;
    // The exclusive or flips $55 to $AA and back on each row. 21 rows of 3 bytes fill 63 bytes,
    // and the last byte of the 64-byte block stays zero.
    for (int r = 0; r < sprite_rows; ++r, row ^= 0xff) {
        std::fill_n(bytes.begin() + screen_bank_size + 3 * r, 3, row);
    }
    return bytes;
}

// The memory a picture of the kind fills, in address order.
std::vector<memory_segment> show_segments(const c64_picture& picture, show_kind kind) {
    // Expects a picture that kind_in_shows accepted as `kind`. The addresses here have to match
    // those read_show_program cuts its blocks from, or a show would not read back as it was
    // written.
    const c64_frame& first = picture.frames[0];
    switch (kind) {
        case show_kind::plain:
            if (picture.mode == display_mode::multicolor) {
                return {{show_screen, first.screen},
                        {show_colors, picture.color_ram},
                        {show_bitmap, first.bitmap}};
            }
            // Hires writes nothing at $C400, so the colours read back from such a show are zeros.
            return {{show_screen, first.screen}, {show_bitmap, first.bitmap}};
        case show_kind::fli:
            return {{show_frame_colors, picture.color_ram},
                    {show_screen, first.screen},
                    {show_bitmap, first.bitmap}};
        case show_kind::mci:
            return {{show_frame_colors, picture.color_ram},
                    {show_screen2, picture.frames[1].screen},
                    {show_bitmap2, picture.frames[1].bitmap},
                    {show_screen, first.screen},
                    {show_bitmap, first.bitmap}};
        case show_kind::asslace:
            // Shape A (frame 1) starts with $55, shape B is its inverse.
            return {{show_frame_colors, picture.color_ram},
                    {show_screen2, asslace_screen(picture.frames[1].screen, 0xaa)},
                    {show_bitmap2, picture.frames[1].bitmap},
                    {show_screen, asslace_screen(first.screen, 0x55)},
                    {show_bitmap, first.bitmap}};
    }
    return {};
}

}  // namespace

// Picks the kind, crunches the memory the picture fills, proves the result by decrunching it, then
// derives the register values. The slide does not depend on where its data will lie; the address
// is chosen later by lay_out_show.
show_slide make_show_slide(const c64_picture& picture, const std::string& shown) {
    std::optional<show_kind> kind = kind_in_shows(picture);
    if (!kind) {
        throw error(printable(shown) +
                    ": a show holds hires, multicolor, FLI, MCI and Asslace pictures of 320 x "
                    "200 pixels only");
    }
    std::vector<memory_segment> segments = show_segments(picture, *kind);
    show_slide slide;
    slide.kind = *kind;
    slide.data = crunch_segments(segments, decrunch_cycle_limit(picture));
    // The model decrunches it as the machine will.
    c64_memory memory{};
    decrunch_apart(slide.data, memory, "show picture");
    // Compares segment by segment, so bytes outside the picture's own memory are not looked at.
    for (const memory_segment& segment : segments) {
        check(std::equal(segment.bytes.begin(), segment.bytes.end(),
                         memory.begin() + segment.address),
              printable(shown) + ": the decrunched picture differs from the picture");
    }
    // True for FLI, MCI and Asslace too: they all run with the multicolor bit set, and `kind`
    // tells them apart.
    bool multicolor = picture.mode != display_mode::hires;
    slide.control = multicolor ? control_multicolor : control_hires;
    slide.border = picture.border;
    // Hires takes both colours from screen RAM; its background shows nowhere.
    slide.background = multicolor ? picture.frames[0].background : picture.border;
    if (picture.interlace) {
        // MCI shifts its second frame by one pixel, while Asslace's stays in place. Single-frame
        // slides keep zeros in both second-frame fields.
        slide.control2 = *kind == show_kind::mci ? control_shifted : control_multicolor;
        slide.background2 = picture.frames[1].background;
    }
    return slide;
}

// One MCI or Asslace picture is enough to reserve the memory for the whole show. That leaves
// $1000-$7FFF (28672 bytes) and the gap $8440-$9FFF (7104 bytes) for data. FLI reserves nothing,
// as it writes at $0400 and from $C000 up, both outside the data memory.
std::vector<memory_range> show_reserved(const std::vector<show_kind>& kinds) {
    auto holds = [&](show_kind kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    if (holds(show_kind::mci) || holds(show_kind::asslace)) {
        // The first range is $8000-$843F: the 1K screen block with the 64-byte shape behind it,
        // exactly what asslace_screen fills. It is the same for MCI, which has no shape.
        return {{show_screen2, show_screen2 + screen_bank_size + sprite_size},
                {show_bitmap2, show_data_end}};
    }
    return {};
}

// Both stretches exclude their end, so a tune that stops right before a range does not collide. A
// tune at $7F00-$80FF meets the range from $8000 and is reported as colliding at $8000-$80FF. The
// first range hit ends the search.
void check_music_beside(const show_music& music, const std::vector<memory_range>& reserved,
                        const std::string& shown) {
    int end = music.load_address + static_cast<int>(music.bytes.size());
    for (const memory_range& range : reserved) {
        if (music.load_address < range.end && end > range.start) {
            throw error(printable(shown) + ": the tune at " + hex(music.load_address) + "-" +
                        hex(end - 1) + " collides with the second frame of the show's " +
                        "two-frame pictures at " + hex(std::max(music.load_address, range.start)) +
                        "-" + hex(std::min(end, range.end) - 1));
        }
    }
}

// Neither split_into_shows nor make_show_program makes these checks, so a tune has to come through
// here before it is handed to them.
void check_show_music(const show_music& music, const std::string& shown) {
    int end = music.load_address + static_cast<int>(music.bytes.size());
    std::string range = hex(music.load_address) + "-" + hex(end - 1);
    if (music.load_address < show_data_start) {
        // Cuts the reported stretch at $1000: a tune at $0F00-$10FF is said to collide at
        // $0F00-$0FFF. A tune wholly below $1000 is reported in full.
        int overlap_end = std::min(end, show_data_start);
        throw error(printable(shown) + ": the tune at " + range + " collides with the show's " +
                    "code at " + hex(std::max(music.load_address, 0)) + "-" + hex(overlap_end - 1) +
                    " (the show keeps $1000-$BFFF for its pictures " + "and tune)");
    }
    if (end > show_data_end) {
        throw error(printable(shown) + ": the tune at " + range + " collides with the " +
                    "picture on screen at " + hex(std::max(music.load_address, show_data_end)) +
                    "-" + hex(end - 1) + " (the show keeps $1000-$BFFF for its pictures and " +
                    "tune)");
    }
    // A tune without bytes contains no address, so it is refused here as well.
    auto inside = [&](int address) { return address >= music.load_address && address < end; };
    if (!inside(music.init_address) || !inside(music.play_address)) {
        throw error(printable(shown) + ": the tune's init " + hex(music.init_address) +
                    " or play address " + hex(music.play_address) + " lies outside its data at " +
                    range);
    }
}

namespace {

// `free` without the stretch from `start` to `end`.
std::vector<memory_range> without(const std::vector<memory_range>& free, int start, int end) {
    // Each free stretch is kept, shortened, split in two or dropped. Taking $8000-$843F out of
    // $1000-$BFFF leaves $1000-$7FFF and $8440-$BFFF. The order of the stretches is kept, which
    // lay_out_show relies on.
    std::vector<memory_range> left;
    for (const memory_range& range : free) {
        // Ends are exclusive, so stretches that merely touch do not overlap.
        if (end <= range.start || start >= range.end) {
            left.push_back(range);
            continue;
        }
        // Strict comparisons here and below keep empty stretches out of the result; a stretch that
        // is wholly covered leaves nothing.
        if (range.start < start) {
            left.push_back({range.start, start});
        }
        if (end < range.end) {
            left.push_back({end, range.end});
        }
    }
    return left;
}

// One entry per slide, repeats included; callers only ask whether a kind occurs.
std::vector<show_kind> kinds_of(std::span<const show_slide> slides) {
    std::vector<show_kind> kinds;
    for (const show_slide& slide : slides) {
        kinds.push_back(slide.kind);
    }
    return kinds;
}

// In slide order, so the address at index i of the layout belongs to slide i.
std::vector<std::size_t> sizes_of(std::span<const show_slide> slides) {
    std::vector<std::size_t> sizes;
    for (const show_slide& slide : slides) {
        sizes.push_back(slide.data.size());
    }
    return sizes;
}

bool holds_asslace(std::span<const show_slide> slides) {
    return std::any_of(slides.begin(), slides.end(),
                       [](const show_slide& slide) { return slide.kind == show_kind::asslace; });
}

// Where the slides' data lie, and Asslace's sprite code behind them when they need it; empty
// when they do not all fit.
std::vector<int> show_addresses(std::span<const show_slide> slides,
                                const std::optional<show_music>& music) {
    std::vector<std::size_t> sizes = sizes_of(slides);
    // The sprite code is laid out like one more picture at the end. The result then holds one
    // address more than there are slides, and show_source takes the last one for the code.
    if (holds_asslace(slides)) {
        sizes.push_back(asslace_code_size);
    }
    std::vector<int> addresses = lay_out_show(sizes, music, show_reserved(kinds_of(slides)));
    // All or nothing: a partial layout becomes an empty list, which callers read as "does not
    // fit".
    return addresses.size() == sizes.size() ? addresses : std::vector<int>{};
}

// How many of the slides, from the first on, fit in one show.
std::size_t slides_that_fit(std::span<const show_slide> slides,
                            const std::optional<show_music>& music) {
    // Lays out the whole group afresh for each slide added, because one more slide can change the
    // memory for all of them: the first MCI or Asslace picture takes the second frame's memory
    // away, and the first Asslace picture also adds the sprite code.
    std::size_t fit = 0;
    while (fit < slides.size() && fit < show_picture_limit &&
           !show_addresses(slides.first(fit + 1), music).empty()) {
        ++fit;
    }
    return fit;
}

}  // namespace

std::vector<int> lay_out_show(const std::vector<std::size_t>& data_sizes,
                              const std::optional<show_music>& music,
                              const std::vector<memory_range>& reserved) {
    // The free stretches of data memory, in address order. A tune outside the data memory
    // (which check_show_music refuses) takes nothing from it.
    std::vector<memory_range> free{{show_data_start, show_data_end}};
    if (music) {
        free = without(free, music->load_address,
                       music->load_address + static_cast<int>(music->bytes.size()));
    }
    // Taken out after the tune. An overlap between the two goes unnoticed here, so
    // check_music_beside has to catch it.
    for (const memory_range& range : reserved) {
        free = without(free, range.start, range.end);
    }
    std::vector<int> addresses;
    std::size_t stretch = 0;
    int next = free.empty() ? 0 : free[0].start;
    // Fills the stretches front to back and does not return to a gap it has passed. With
    // $1000-$7FFF and $8440-$9FFF free, sizes 25000, 5000 and 1000 go to 4096, 33856 and 38856:
    // the second does not fit in the 3672 bytes left below $8000, and the third follows it
    // although that gap would hold it.
    for (std::size_t size : data_sizes) {
        while (stretch < free.size() && free[stretch].end - next < static_cast<long>(size)) {
            // `next` moves only when another stretch exists; otherwise `stretch` equals the number
            // of stretches, which ends both this loop and the layout.
            if (++stretch < free.size()) {
                next = free[stretch].start;
            }
        }
        // Stops at the first size without room, even if a later one would fit, so the addresses
        // returned belong to the first sizes without holes.
        if (stretch == free.size()) {
            break;
        }
        addresses.push_back(next);
        next += static_cast<int>(size);
    }
    return addresses;
}

std::vector<std::size_t> split_into_shows(const std::vector<show_slide>& slides,
                                          const std::optional<show_music>& music,
                                          const std::string& shown) {
    // Tests the tune against the needs of all slides together, as the same tune goes into each
    // show. One two-frame picture anywhere is enough to refuse a tune in the second frame's
    // memory.
    if (music) {
        check_music_beside(*music, show_reserved(kinds_of(slides)), shown);
    }
    std::vector<std::size_t> counts;
    std::span<const show_slide> all(slides);
    // Takes as many slides as fit, then starts the next show at the first one left over. The
    // counts add up to the number of slides, and no slides give no counts.
    for (std::size_t first = 0; first < slides.size();) {
        std::size_t fit = slides_that_fit(all.subspan(first), music);
        // Without this stop `first` would not advance and the loop would not end. The message
        // counts pictures from 1.
        if (fit == 0) {
            throw error(printable(shown) + ": picture " + std::to_string(first + 1) +
                        " does not fit in a show's memory beside the tune");
        }
        counts.push_back(fit);
        first += fit;
    }
    return counts;
}

namespace {

// Starts a new !byte line after every 16 values: 18 values give one line of 16 and one of 2.
std::string byte_table(const char* label, const std::vector<int>& values) {
    std::string text = label;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i % 16 == 0 ? "\n        !byte " : ", ") + std::to_string(values[i]);
    }
    return text + "\n";
}

// The source of the show: constants, the code, the tables, then the pictures and the tune
// at their addresses (files named after `base_name`).
std::string show_source(const std::vector<show_slide>& slides, const std::vector<int>& addresses,
                        const show_settings& settings, const std::string& base_name) {
    std::string text = fill_placeholders(Asm6510::prg_header, {base_name, 0, 0, 0});
    text += "picture_count = " + std::to_string(slides.size()) + "\n";
    text += "hold_frames = " + std::to_string(settings.seconds * frames_per_second) + "\n";
    text += "has_music = " + std::to_string(settings.music ? 1 : 0) + "\n";
    // The three tune symbols exist only in shows with a tune, so the assembler code may use them
    // only where `has_music` is set.
    if (settings.music) {
        text += "music_init = " + std::to_string(settings.music->init_address) + "\n";
        text += "music_play = " + std::to_string(settings.music->play_address) + "\n";
        text += "music_song = " + std::to_string(settings.music->song) + "\n";
    }
    // Shows of plain pictures only keep the first layout of the show.
    std::vector<show_kind> kinds = kinds_of(slides);
    auto holds = [&](show_kind kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    bool two_frames = holds(show_kind::mci) || holds(show_kind::asslace);
    // Decides whether the three additional tables are written. The reader tells from the version
    // number whether to expect them, so the version the show code writes has to agree with this
    // flag.
    bool extended = two_frames || holds(show_kind::fli);
    text += "extended = " + std::to_string(extended ? 1 : 0) + "\n";
    text += "has_fli = " + std::to_string(holds(show_kind::fli) ? 1 : 0) + "\n";
    text += "has_two_frames = " + std::to_string(two_frames ? 1 : 0) + "\n";
    text += "has_asslace = " + std::to_string(holds(show_kind::asslace) ? 1 : 0) + "\n";
    text += Asm6510::show_routine();
    // One list per table, as the show stores its slides column by column, not as records.
    std::vector<int> low, high, control, border, background, kind, control2, background2;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        // An address is split over two tables: $8440 gives $40 in data_low and $84 in data_high.
        low.push_back(addresses[i] & 0xff);
        high.push_back(addresses[i] >> 8);
        control.push_back(slides[i].control);
        border.push_back(slides[i].border);
        background.push_back(slides[i].background);
        kind.push_back(static_cast<int>(slides[i].kind));
        control2.push_back(slides[i].control2);
        background2.push_back(slides[i].background2);
    }
    // The order of the tables is part of the file format: read_show_program finds them by
    // position, from 0 for data_low to 4 for background, then 5 to 7 for the tables added below.
    text += byte_table("data_low", low) + byte_table("data_high", high) +
            byte_table("control", control) + byte_table("border", border) +
            byte_table("background", background);
    if (extended) {
        text += byte_table("kind", kind) + byte_table("control2", control2) +
                byte_table("background2", background2);
    }
    // The size of the code is known only once it is assembled, so the assembler makes this check.
    // Ending exactly at $1000 is allowed, since the first data byte goes there.
    text += "!if * > " + std::to_string(show_data_start) +
            " {\n        !error \"the show's code runs into its data\"\n}\n";
    // The pictures, the tune and Asslace's sprite code in address order.
    std::vector<std::pair<int, std::string>> blocks;
    auto binary = [](const std::string& file) { return "!binary \"" + file + "\"\n"; };
    for (std::size_t i = 0; i < slides.size(); ++i) {
        blocks.push_back({addresses[i], binary(base_name + "-" + std::to_string(i) + ".bin")});
    }
    if (settings.music) {
        blocks.push_back({settings.music->load_address, binary(base_name + "-music.bin")});
    }
    if (holds(show_kind::asslace)) {
        // The last address is the sprite code's, because show_addresses lays it out behind the
        // slides.
        int code = addresses.back();
        // Gives the assembler the end of the space set aside, so that code outgrowing it can be
        // refused.
        blocks.push_back({code, "asslace_code_end = " + std::to_string(code + asslace_code_size) +
                                    "\n" + Asm6510::show_asslace_routine()});
    }
    // Pairs sort by address first. The tune may lie before, between or behind the pictures, and
    // sorting keeps the program address moving upwards through the source.
    std::sort(blocks.begin(), blocks.end());
    for (const auto& [address, block] : blocks) {
        text += "*= " + std::to_string(address) + "\n" + block;
    }
    return text;
}

}  // namespace

std::vector<std::uint8_t> make_show_program(const std::vector<show_slide>& slides,
                                            const show_settings& settings,
                                            const std::string& tool_dir, const std::string& shown) {
    check(!slides.empty() && slides.size() <= show_picture_limit,
          "show: the number of pictures is out of range");
    std::vector<memory_range> reserved = show_reserved(kinds_of(slides));
    // Has to come before the layout, which would cut both the tune and the reserved memory out and
    // still succeed although they overlap.
    if (settings.music) {
        check_music_beside(*settings.music, reserved, shown);
    }
    std::vector<int> addresses = show_addresses(slides, settings.music);
    if (addresses.empty()) {
        // slides_that_fit runs again just for the message, to tell the user how many pictures
        // could stay.
        throw error(printable(shown) + ": the pictures do not fit in the show's memory: only " +
                    "the first " + std::to_string(slides_that_fit(slides, settings.music)) +
                    " of " + std::to_string(slides.size()) + " fit");
    }
    private_folder folder(shown);
    const std::string base_name = folder.path() + "/show";
    output_set outputs;
    // These names, numbered from 0, have to match the !binary lines show_source writes from the
    // same `base_name`.
    for (std::size_t i = 0; i < slides.size(); ++i) {
        outputs.write(base_name + "-" + std::to_string(i) + ".bin", slides[i].data);
    }
    if (settings.music) {
        outputs.write(base_name + "-music.bin", settings.music->bytes);
    }
    std::string source = show_source(slides, addresses, settings, base_name);
    outputs.write(base_name + ".a",
                  {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()});
    outputs.expect(base_name + ".prg");
    outputs.place();
    std::vector<std::uint8_t> program =
        assembled_program(tool_dir, base_name + ".a", base_name + ".prg", shown);
    outputs.commit();
    return program;
}

// Looks at the load address and the first two tag bytes only. The table starts at file offset 2 +
// $0810 - $0801 = 17.
bool is_show_program(const std::vector<std::uint8_t>& file) {
    constexpr std::size_t load_address_size = 2;
    std::size_t table = load_address_size + Asm6510::show_table - show_code_start;
    // The three bytes behind the tag are the picture count and the tables' address, so a file that
    // passes can have its whole header read.
    std::size_t table_end = table + sizeof Asm6510::show_tag + 3;
    // The size is tested first, which keeps the reads of the two load address bytes within the
    // file. They are stored low byte first: $01 $08 is $0801.
    if (file.size() < table_end || (file[0] | file[1] << 8) != show_code_start) {
        return false;
    }
    // Any version: a show of another version is still one of ours, which read_show_program
    // refuses by name.
    return file[table] == Asm6510::show_tag[0] && file[table + 1] == Asm6510::show_tag[1];
}

c64_picture picture_of_shown(const shown_picture& shown) {
    c64_picture picture;
    // Compares both bits of $18, because the hires value $08 shares one of them and a plain
    // non-zero test would take it for multicolor.
    bool multicolor = (shown.control & control_multicolor) == control_multicolor;
    picture.mode = multicolor ? display_mode::multicolor : display_mode::hires;
    picture.columns = screen_width / char_width;
    picture.rows = screen_height / char_height;
    picture.frames[0].bitmap = shown.bitmap;
    picture.frames[0].screen = shown.screen;
    picture.border = shown.border & 0x0f;
    // Hires stops here with its colour RAM left empty, so the zeros read from $C400 do not end up
    // in the picture.
    if (shown.kind == show_kind::plain && !multicolor) {
        return picture;
    }
    picture.color_ram = shown.colors;
    // Colour RAM cells are four bits wide, so the upper half of each byte carries no colour.
    for (std::uint8_t& color : picture.color_ram) {
        color &= 0x0f;
    }
    picture.frames[0].background = shown.background & 0x0f;
    if (shown.kind == show_kind::fli) {
        picture.mode = display_mode::fli;
    }
    if (shown.kind == show_kind::mci || shown.kind == show_kind::asslace) {
        // Replaces the mode taken from the control register, which has the same multicolor bits
        // for these kinds.
        picture.mode =
            shown.kind == show_kind::mci ? display_mode::multicolor : display_mode::asslace;
        picture.interlace = true;
        picture.frames[1].bitmap = shown.bitmap2;
        picture.frames[1].screen = shown.screen2;
        picture.frames[1].background = shown.background2 & 0x0f;
    }
    return picture;
}

// Loads the file into a model of the machine's memory, reads the table there and decrunches the
// pictures one by one. Header fields are checked before they are used as addresses, so a damaged
// file ends in an error naming it.
std::vector<shown_picture> read_show_program(const std::vector<std::uint8_t>& file,
                                             const std::string& name) {
    constexpr std::size_t load_address_size = 2;
    c64_memory memory{};
    if (!is_show_program(file)) {
        throw error(name + ": not a show of zarnit");
    }
    // Versions 1 to 4, made by earlier zarnits, hold data of the earlier crunched formats.
    int version = file[load_address_size + Asm6510::show_table - show_code_start + 2];
    if (version < 1 || version > Asm6510::show_extended_version) {
        throw error(name + ": a show of table version " + std::to_string(version) +
                    "; this zarnit reads versions 1 to " +
                    std::to_string(Asm6510::show_extended_version));
    }
    // Versions 1 and 2 use the first codes, 3 and 4 the second, 5 and 6 the current ones. A new
    // format needs its own case here, or older shows would be decrunched with the wrong codes.
    const crunch_format::stream_codes& codes =
        version < Asm6510::show_second_format_version ? crunch_format::first_codes
        : version < Asm6510::show_tag[2]              ? crunch_format::second_codes
                                                      : crunch_format::current_codes;
    // Has to come before the copy, which would otherwise write into the picture memory or past the
    // end of the model.
    if (file.size() - load_address_size >
        static_cast<std::size_t>(show_data_end) - show_code_start) {
        throw error(name + ": the show runs into the picture memory at $C000");
    }
    std::copy(file.begin() + load_address_size, file.end(), memory.begin() + show_code_start);
    // Address $0812, the version byte; the count follows it, then the tables' address, low byte
    // first.
    int at = Asm6510::show_table + 2;
    bool extended = version % 2 == 0;  // 2, 4 and 6: shows with FLI, MCI or Asslace pictures
    int count = memory[at + 1];
    int tables = memory[at + 2] | memory[at + 3] << 8;
    int table_count = extended ? 8 : 5;
    // The tables have to end by $1000, which also bounds each read `entry` makes. 64 pictures with
    // eight tables take 512 bytes.
    if (count == 0 || tables < show_code_start || tables + table_count * count > show_data_start) {
        throw error(name + ": the show's table is damaged");
    }
    // Table by table, one byte per picture: with three pictures, entry(1, 2) is the sixth byte,
    // the high address byte of the last picture.
    auto entry = [&](int table, int picture) { return memory[tables + table * count + picture]; };
    int file_end = show_code_start + static_cast<int>(file.size() - load_address_size);
    std::vector<shown_picture> pictures;
    for (int i = 0; i < count; ++i) {
        int start = entry(0, i) | entry(1, i) << 8;
        if (start < show_code_start || start >= file_end) {
            throw error(name + ": the show's table is damaged");
        }
        shown_picture picture;
        picture.control = entry(2, i);
        picture.border = entry(3, i);
        picture.background = entry(4, i);
        if (extended) {
            // Checked before the cast, so that `kind` holds one of the four known values.
            if (entry(5, i) > static_cast<int>(show_kind::asslace)) {
                throw error(name + ": the show's table is damaged");
            }
            picture.kind = static_cast<show_kind>(entry(5, i));
            picture.control2 = entry(6, i);
            picture.background2 = entry(7, i);
        }
        // The colour RAM's copy and the second frame lie below the data of such shows.
        int lowest_write = picture.kind == show_kind::plain ? show_data_end : show_frame_colors;
        // Each picture starts from a fresh copy of the loaded program. A two-frame picture writes
        // within the data memory, and without the copy its leftovers could show up in the pictures
        // after it.
        c64_memory filled = memory;
        decrunch_in_memory(filled, {start, file_end, lowest_write, 0x10000}, name, codes);
        auto block = [&](int address, int size) {
            return std::vector<std::uint8_t>(filled.begin() + address,
                                             filled.begin() + address + size);
        };
        bool frame_colors = picture.kind != show_kind::plain;
        // For Asslace this takes the 1000 cells only and leaves out the sprite pointers and shape
        // that asslace_screen put behind them.
        picture.screen =
            block(show_screen, picture.kind == show_kind::fli ? fli_screens_size : cells);
        picture.colors = block(frame_colors ? show_frame_colors : show_colors, cells);
        picture.bitmap = block(show_bitmap, bitmap_size);
        if (picture.kind == show_kind::mci || picture.kind == show_kind::asslace) {
            picture.screen2 = block(show_screen2, cells);
            picture.bitmap2 = block(show_bitmap2, bitmap_size);
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

}  // namespace zarnit
