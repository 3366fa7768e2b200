#pragma once

#include <string>

namespace zarnit::Asm6510 {

/// The slideshow's code, entered at $080D: it sets up the raster interrupt (which counts
/// frames and calls the tune's play routine when `has_music` is set), then shows the pictures
/// in turn, decrunching each while the screen is blank. The text before it defines
/// `picture_count`, `hold_frames`, `has_music` (and then `music_init`, `music_play`,
/// `music_song`); the text after it holds the tables `data_low`, `data_high`, `control`,
/// `border` and `background`, one byte per picture, and the data.
std::string show_routine();

/// Asslace's sprite code of a show that holds Asslace pictures, placed in its own memory
/// (see show_program): `asslace_frame`, called from the show's interrupt.
std::string show_asslace_routine();

/// Where a show's table lies: its tag, then the number of pictures and the address of the
/// tables (each `picture_count` bytes: data_low, data_high, control, border, background;
/// in the extended version, of shows that hold FLI, MCI or Asslace pictures, also kind,
/// control2 and background2). Versions 1 and 2 held data of the first crunched format, 3
/// and 4 of the second.
constexpr int show_table = 0x0810;
constexpr char show_tag[] = {'z', 's', 5};
constexpr int show_extended_version = 6;
/// The first version of the second crunched format's shows.
constexpr int show_second_format_version = 3;

}  // namespace zarnit::Asm6510
