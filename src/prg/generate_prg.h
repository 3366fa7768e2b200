// Display programs: the templates of each mode's routine and their assembly into a .prg.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "common/display_mode.h"
#include "common/output_set.h"
#include "common/report.h"
#include "common/run_program.h"
#include "prg/asm6510.h"

namespace zarnit {

/// The display routine for a picture converted in `mode`. `sprite_overlays` counts only in
/// hires; a single-frame Asslace conversion is shown by the multicolor routine.
Asm6510::prg_kind choose_prg_kind(display_mode mode, bool interlace, bool sprite_overlays);

/// The per-frame values that fill a template's placeholders.
struct prg_values {
    std::string base_name;
    int border_color = 0;
    int bg_color = 0;   ///< the single frame's background, or frame 1's
    int bg_color2 = 0;  ///< frame 2's background; 0 with one frame
};

/// The text with every placeholder replaced, scanning left to right. A replacement is
/// inserted literally and never scanned again, so a file name may hold a placeholder word.
std::string fill_placeholders(const std::string& text, const prg_values& values);

/// Throws unless `base_name` can stand inside the assembler's quoted file names and as its
/// command-line argument: no double quote, backslash or control character, no leading "-".
void check_base_name_for_assembler(const std::string& base_name);

/// The display routine that shows the picture.
const Asm6510::prg_template& template_for(const c64_picture& picture);

/// Throws when a data file of the picture is larger than the room that the routine's memory
/// map leaves it, so that the program would overwrite its own data or code.
void check_data_file_sizes(const Asm6510::prg_template& chosen, const std::string& base_name,
                           const c64_picture& picture);

/// The size of the complete program file: the load address, then memory from $0801 up to the
/// end of the data block that the routine loads highest.
std::size_t expected_program_size(const Asm6510::prg_template& chosen, const c64_picture& picture);

/// The assembler program: "acme", or "./acme.exe" under Cygwin, after `tool_dir`.
std::string assembler_program(const std::string& tool_dir);

/// Makes the display program of the picture, whose data files are in `outputs` under
/// `base_name`: writes `base_name`.a from the fitting display routine, puts the outputs in
/// place (the assembler reads the data files under their final names), reports the
/// assembler command to `sink` and runs the assembler, which writes `base_name`.prg. Throws
/// on any outcome but a clean exit with a complete program; the caller then rolls the
/// outputs back. The assembler is ended after assembler_time_limit(). With `shown_program`
/// set, the program is made under a name of our own for the user's file `shown_program`:
/// every message names that file and nothing else.
void do_generate_prg(const std::string& tool_dir, const std::string& base_name,
                     const c64_picture& picture, output_set& outputs, const report_sink& sink,
                     const std::string& shown_program = "");

/// What went wrong with an assembler run that makes the user's file `shown` under a name of
/// our own: a message that names that file and nothing of the assembler's command line;
/// empty for a clean exit.
std::string assembler_failure(const program_outcome& outcome, const std::string& shown);

/// Runs the assembler on `source_name` (whose files are in place) for the user's file
/// `shown`, under the time limit, and returns the program it wrote as `program_name`.
/// Failures throw messages that name `shown` and nothing of the assembler's folder.
std::vector<std::uint8_t> assembled_program(const std::string& tool_dir,
                                            const std::string& source_name,
                                            const std::string& program_name,
                                            const std::string& shown);

/// How long the assembler may run: two minutes (tests shorten it through the environment
/// variable ZARNIT_TEST_ASSEMBLER_TIME_LIMIT_MS).
std::chrono::milliseconds assembler_time_limit();

}  // namespace zarnit
