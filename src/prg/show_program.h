// Slideshows: several crunched pictures in one program that shows them in turn, with an
// optional tune played from the raster interrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/c64_picture.h"

namespace zarnit {

/// The show's memory: its code and tables from $0801 below `show_data_start`, the crunched
/// pictures (and a tune) from there up to `show_data_end`, the picture on screen above
/// (VIC bank $C000-$FFFF: screen RAM $C000, the colour RAM's copy $C400, bitmap $E000).
/// FLI fills $C000-$DFFF with its eight screen RAMs; FLI, MCI and Asslace keep their colour
/// RAM's copy at $0400, and the two-frame modes show their second frame from VIC bank
/// $8000-$BFFF, which their shows take from the data memory (see show_reserved).
inline constexpr int show_code_start = 0x0801;
inline constexpr int show_data_start = 0x1000;
inline constexpr int show_data_end = 0xc000;
/// The most pictures one show holds (its tables live below $1000).
inline constexpr std::size_t show_picture_limit = 64;
/// The longest time a picture stays on screen.
inline constexpr int show_seconds_limit = 600;

/// How the show puts a picture on screen: plain hires or multicolor bitmaps need nothing
/// but their registers; FLI runs its raster code, MCI and Asslace switch frames every frame.
enum class show_kind { plain = 0, fli = 1, mci = 2, asslace = 3 };

/// One picture of a show: its crunched data, which fills the screen RAM, bitmap and colour
/// RAM copy of the show's VIC bank, and the registers that show it.
struct show_slide {
    std::vector<std::uint8_t> data;
    show_kind kind = show_kind::plain;
    int control = 0;  ///< $D016: multicolor or not
    int border = 0;
    int background = 0;
    int control2 = 0;  ///< the second frame's $D016 and background (two-frame modes)
    int background2 = 0;
};

/// The slide of a converted picture. Hires, multicolor, FLI, MCI and Asslace pictures of
/// 40 x 25 cells without overlay sprites or unique cells are shown; others throw a message
/// naming `shown`.
show_slide make_show_slide(const c64_picture& picture, const std::string& shown);

/// A stretch of memory, from `start` up to one before `end`.
struct memory_range {
    int start = 0;
    int end = 0;
    bool operator==(const memory_range&) const = default;
};

/// What the show takes from its data memory for the kinds of pictures it holds: the second
/// frame's screen RAM (with Asslace's sprite shape) and bitmap for MCI and Asslace. Empty
/// for plain pictures and FLI. (Asslace's sprite code is laid out behind the pictures.)
std::vector<memory_range> show_reserved(const std::vector<show_kind>& kinds);

/// A tune in the machine's memory: its bytes from `load_address`, the routine that starts
/// song `song` (0-based, in A) and the one called once a frame.
struct show_music {
    int load_address = 0;
    std::vector<std::uint8_t> bytes;
    int init_address = 0;
    int play_address = 0;
    int song = 0;
};

/// Throws unless the tune lies within the show's data memory ($1000-$BFFF), with a message
/// naming `shown` (the tune's file) and the addresses where it collides with the show.
void check_show_music(const show_music& music, const std::string& shown);

/// Throws unless the tune keeps out of the memory `reserved` (see show_reserved), with a
/// message naming `shown` and the addresses where they collide.
void check_music_beside(const show_music& music, const std::vector<memory_range>& reserved,
                        const std::string& shown);

/// Where each crunched picture of the given sizes lies in the show's data memory, in order,
/// around the tune when there is one and the `reserved` memory. Holds fewer addresses than
/// sizes when not all fit: then only the first that many fit.
std::vector<int> lay_out_show(const std::vector<std::size_t>& data_sizes,
                              const std::optional<show_music>& music,
                              const std::vector<memory_range>& reserved = {});

/// The slides split into shows, in order, each as many as fit in one show's memory (see
/// lay_out_show): the number of pictures of each show. A picture that fits in no show, or a
/// tune that collides with what a show needs, is refused with a message naming `shown` (the
/// user's output file).
std::vector<std::size_t> split_into_shows(const std::vector<show_slide>& slides,
                                          const std::optional<show_music>& music,
                                          const std::string& shown);

/// What the show does: how long each picture stays, and its tune.
struct show_settings {
    int seconds = 5;
    std::optional<show_music> music;
};

/// The show's program: a .prg that starts with "SYS 2061" and shows the slides in turn, each
/// for `settings.seconds` or until a key is pressed, in a loop; the screen is blank while a
/// picture is decrunched and its registers change. Slides that do not all fit in memory are
/// refused with a message naming `shown` (the user's output file) and how many fit. The
/// assembler is `tool_dir` followed by "acme".
std::vector<std::uint8_t> make_show_program(const std::vector<show_slide>& slides,
                                            const show_settings& settings,
                                            const std::string& tool_dir, const std::string& shown);

/// A picture of a show as the show program holds it: its registers and the memory its data
/// fills, decrunched on the model.
struct shown_picture {
    show_kind kind = show_kind::plain;
    int control = 0;
    int border = 0;
    int background = 0;
    int control2 = 0;
    int background2 = 0;
    std::vector<std::uint8_t> screen;   ///< $C000, 1000 bytes; FLI: 8192 (eight screen RAMs)
    std::vector<std::uint8_t> colors;   ///< $C400 or $0400, 1000 bytes; zeros for hires
    std::vector<std::uint8_t> bitmap;   ///< $E000, 8000 bytes
    std::vector<std::uint8_t> screen2;  ///< MCI and Asslace: $8000, 1000 bytes
    std::vector<std::uint8_t> bitmap2;  ///< MCI and Asslace: $A000, 8000 bytes
};

/// Whether `file` is a show of ours: a program at $0801 with the show's table at $0810 (of
/// any version; `read_show_program` reads versions 1 to 4).
bool is_show_program(const std::vector<std::uint8_t>& file);

/// The show's picture as zarnit's conversion holds it, 40 x 25 cells.
c64_picture picture_of_shown(const shown_picture& shown);

/// The pictures of the show program `file`. A damaged or foreign file ends with a one-line
/// message that names `name`.
std::vector<shown_picture> read_show_program(const std::vector<std::uint8_t>& file,
                                             const std::string& name);

}  // namespace zarnit
