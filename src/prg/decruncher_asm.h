#pragma once

#include <string>

namespace zarnit::Asm6510 {

/// The crunched display program: the header, a start-up that moves the crunched data
/// ("__FILE__-crunched.bin", included at the end) up to __DATA_START__ and the 6502
/// decruncher to $0400, the decruncher, which fills the display program's memory and starts
/// it at $080D, and the data. Its table at $0810: "zc", the format version 1, and the words
/// data start, data load address and data end.
const std::string& crunched_prg();

/// Where the table of a crunched program lies, and its tag.
constexpr int crunched_table = 0x0810;
constexpr char crunched_tag[] = {'z', 'c', 1};

}  // namespace zarnit::Asm6510
