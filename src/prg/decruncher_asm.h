#pragma once

#include <string>

namespace zarnit::Asm6510 {

/// The crunched display program: the header, a start-up that moves the crunched data
/// ("__FILE__-crunched.bin", included at the end) up to __DATA_START__ and the 6502
/// decruncher to $0400-$06FF, the decruncher, which fills the display program's memory and starts
/// it at $080D, and the data. Its table at $0810: "zc", the format version 3, and the words
/// data start, data load address and data end.
const std::string& crunched_prg();

/// The 6502 decruncher for a program of its own: its zero page pointers (zp_in, the crunched
/// data, and others in $02-$0D; the older recent offsets in its own bytes), its macros and
/// its routines. `jsr decrunch` (or a jump) fills memory from the crunched data at zp_in,
/// segment by segment, and ends at the text `on_done`, whose first line holds the label
/// ".done". It keeps no state between runs.
std::string decruncher_source(const std::string& on_done);

/// Where the table of a crunched program lies, and its tag.
constexpr int crunched_table = 0x0810;
constexpr char crunched_tag[] = {'z', 'c', 3};

}  // namespace zarnit::Asm6510
