#pragma once

#include <string>
#include <vector>

namespace zarnit::Asm6510 {

// The display programs, as acme source. Each usable text is the header (a BASIC line
// "SYS 2061" at $0801, so the routine starts at $080D) followed by one display routine.
// The plain words __FILE__, __BORDERCOLOR__, __BGCOLOR__, __BGCOLOR1__ and __BGCOLOR2__ are
// placeholders that the program generator fills in.

/// The header alone: the `basic_header` macro, the "!to" directive and the BASIC line.
extern const std::string prg_header;
/// Multicolor bitmap, one frame.
extern const std::string multicolor_prg;
/// Hires bitmap with the raster-interrupt sprite multiplexer of the overlay sprites.
extern const std::string sprite_overlay_prg;
/// Plain hires bitmap.
extern const std::string hires_prg;
/// FLI: a screen RAM of its own for every pixel row (PAL timing).
extern const std::string fli_prg;
/// MCI: two multicolor frames, frame 2 shifted right by one pixel.
extern const std::string mci_prg;
/// Asslace: two multicolor frames under alternating checkerboard sprite layers.
extern const std::string asslace_prg;
/// Asslace's raster macros (wait_line, band_rows, next_band, frame_sprites), which the
/// slideshow shares: they move the checkerboard sprites down in bands behind the beam.
std::string asslace_sprite_macros();

/// FLI's cycle-counted raster code (see FLI's display routine), which the slideshow runs
/// too: the sixteen NOPs after the first in which the second interrupt arrives, that
/// interrupt's opening (raster line 51 made a bad line, the first interrupt's return
/// dropped), the loop that forces a bad line on every further picture line, and the start-up
/// loop that fills that loop's two tables (tab18, tab11).
extern const char* const fli_interrupt_nops;
extern const char* const fli_first_bad_line;
extern const char* const fli_line_loop;
extern const char* const fli_line_tables;

/// The display routines, one per template.
enum class prg_kind { multicolor, sprite_overlay, hires, fli, mci, asslace };

/// A data file that a routine loads, and the room its memory map leaves for it: the bytes
/// from its address up to the next block of the map (or up to the I/O area at $D000, which
/// a loaded program cannot fill).
struct data_block {
    const char* suffix;  ///< after the base name, e.g. "-v.bin"
    int address;
    int room;
};

/// A template and the data files it loads, in address order.
struct prg_template {
    const std::string& text;
    std::vector<data_block> data_files;
};

/// The template of one display routine.
const prg_template& get_template(prg_kind kind);

}  // namespace zarnit::Asm6510
