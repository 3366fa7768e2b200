// Crunched display programs: the display program's memory crunched, with the 6502
// decruncher in front, and the way back to the plain program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "crunch/cruncher.h"

namespace zarnit {

/// The memory that the display program `program` (a .prg file starting at $0801, made for
/// `picture`) must fill: every data file's block, and the bytes of code and of the
/// routines' own data. Runs of 32 zero bytes or more outside the data blocks are the
/// assembler's filling between blocks; the program never reads them, so they are left out.
std::vector<memory_segment> program_segments(const c64_picture& picture,
                                             const std::vector<std::uint8_t>& program);

/// Hires and multicolor pictures decrunch in under a second of a PAL machine (985,248
/// cycles): their literals go through the tables only while the cruncher's estimate of the
/// decrunch stays below this. FLI, MCI and Asslace pictures take what their tables cost.
constexpr double limited_decrunch_cycles = 950'000;

/// The decrunch cycles that `picture`'s data may take: `limited_decrunch_cycles` for
/// hires and multicolor, no limit for the others.
double decrunch_cycle_limit(const c64_picture& picture);

/// The crunched program of `picture` whose plain display program is `program`: a .prg that
/// starts with "SYS 2061", fills the display program's memory and runs it. The decrunch is
/// first run on the C++ model of the decruncher, in place as on the machine, and must give
/// every segment back. The assembler is `tool_dir` followed by "acme" (as for -p); it is made
/// for the user's file `shown`, which every message about it names.
std::vector<std::uint8_t> make_crunched_program(const c64_picture& picture,
                                                const std::vector<std::uint8_t>& program,
                                                const std::string& tool_dir,
                                                const std::string& shown);

/// Whether `file` is a crunched program of ours: the BASIC line and the table at $0810 (of
/// any format version; `decrunch_program` reads versions 1 to 3).
bool is_crunched_program(const std::vector<std::uint8_t>& file);

/// The plain display program inside the crunched program `file`, decrunched on the model as
/// the machine would (the data moved up, then decrunched in place), with zeros between the
/// segments as the assembler fills them: the same bytes as the display program it was made
/// from. A damaged or foreign file ends with a one-line message that names `name`.
std::vector<std::uint8_t> decrunch_program(const std::vector<std::uint8_t>& file,
                                           const std::string& name);

}  // namespace zarnit
