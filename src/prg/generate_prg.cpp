/*
 * Turns a converted picture into a C64 program by filling the text of a display routine with the
 * picture's values and running the external assembler on it. do_generate_prg drives this: it picks
 * the routine, checks the name and the data sizes before it writes anything, puts source and data
 * in place, runs the assembler under a time limit and compares the result with the size computed
 * from the routine's memory map. assembled_program is a shorter path for a source that is already
 * in place. Failures are thrown as errors, worded either with the assembler command or for the
 * user's file alone.
 */
#include "prg/generate_prg.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/error.h"
#include "common/printable.h"
#include "common/read_file.h"
#include "common/run_program.h"
#include "formats/raw_files.h"

namespace zarnit {

Asm6510::prg_kind choose_prg_kind(display_mode mode, bool interlace, bool sprite_overlays) {
    using Asm6510::prg_kind;
    // Hires and FLI are settled before interlace is looked at, so the flag changes nothing for
    // them. With interlace, a remaining mode other than Asslace falls to MCI.
    if (mode == display_mode::hires) {
        return sprite_overlays ? prg_kind::sprite_overlay : prg_kind::hires;
    }
    if (mode == display_mode::fli) {
        return prg_kind::fli;
    }
    if (!interlace) {
        return prg_kind::multicolor;
    }
    return mode == display_mode::asslace ? prg_kind::asslace : prg_kind::mci;
}

std::string fill_placeholders(const std::string& text, const prg_values& values) {
    struct placeholder {
        const char* word;
        std::string replacement;
    };
    // In this order; no placeholder is part of another.
    const std::array<placeholder, 5> placeholders{{
        {"__FILE__", values.base_name},
        {"__BORDERCOLOR__", std::to_string(values.border_color)},
        {"__BGCOLOR__", std::to_string(values.bg_color)},
        {"__BGCOLOR1__", std::to_string(values.bg_color)},
        {"__BGCOLOR2__", std::to_string(values.bg_color2)},
    }};
    std::string filled;
    filled.reserve(text.size());
    std::size_t position = 0;
    // At each position a matching word is replaced and skipped whole; otherwise one character is
    // copied, so the loop always advances. With bg_color 6, "lda #__BGCOLOR1__" becomes "lda #6".
    // Near the end, compare sees a shorter tail, which matches no word.
    while (position < text.size()) {
        bool replaced = false;
        for (const placeholder& candidate : placeholders) {
            std::string_view word(candidate.word);
            if (text.compare(position, word.size(), word) == 0) {
                filled += candidate.replacement;
                position += word.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            filled += text[position++];
        }
    }
    return filled;
}

void check_base_name_for_assembler(const std::string& base_name) {
    // Inside acme's double-quoted strings a double quote ends the name and a backslash starts
    // an escape; a line break would end the source line and start a new one. A leading "-"
    // makes the source file name an option of the assembler.
    const char* reason = nullptr;
    for (char c : base_name) {
        if (c == '"') {
            reason = "holds a double quote";
        } else if (c == '\\') {
            reason = "holds a backslash";
        } else if (is_control(c)) {
            reason = "holds a control character";
        }
        if (reason) {
            break;
        }
    }
    if (!reason && !base_name.empty() && base_name.front() == '-') {
        reason = "starts with \"-\"";
    }
    if (reason) {
        throw error("Cannot make the display program of " + printable(base_name) +
                    ": the assembler cannot take a file name that " + reason);
    }
}

const Asm6510::prg_template& template_for(const c64_picture& picture) {
    // Overlay sprites exist only in hires with -s.
    return Asm6510::get_template(
        choose_prg_kind(picture.mode, picture.interlace, !picture.overlay_sprites.empty()));
}

namespace {

constexpr int basic_start = 0x0801;
constexpr std::size_t load_address_size = 2;

/// The size of the data file that `block` loads; 0 when the picture has none.
std::size_t data_size(const Asm6510::data_block& block, const c64_picture& picture) {
    for (const raw_file& file : raw_files(picture)) {
        if (file.suffix == block.suffix) {
            return file.bytes.size();
        }
    }
    // With 0 bytes an absent file passes the room check, and expected_program_size counts its
    // block only up to the block's address.
    return 0;
}

/// The assembler may report success for a write that failed on a full disk.
/// Throws unless `path` holds the whole program: the load address $0801 and `expected`
/// bytes in all. Messages name `shown`.
void check_program_file(const std::string& path, std::size_t expected, const std::string& shown) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw error(printable(shown) + ": the assembler wrote no program file");
    }
    std::vector<std::uint8_t> program;
    try {
        program = read_file_bytes(path);
    } catch (const error&) {
        // If shown is the path itself, the original error may pass. Otherwise it is replaced, so
        // that the working path cannot reach the user.
        if (shown == path) {
            throw;
        }
        throw error(printable(shown) + ": the assembler's program file cannot be read");
    }
    // This must come before the bytes are indexed: expected_program_size returns at least 2, so a
    // program of equal size holds both address bytes.
    if (program.size() != expected) {
        throw error(printable(shown) + ": the assembler wrote " + std::to_string(program.size()) +
                    " bytes, not the " + std::to_string(expected) +
                    " bytes of the complete program");
    }
    // The load address is stored low byte first: $01 and $08 give $01 | $08 << 8 = $0801.
    if ((program[0] | program[1] << 8) != basic_start) {
        throw error(printable(shown) + ": the program does not start at $0801");
    }
}

}  // namespace

void check_data_file_sizes(const Asm6510::prg_template& chosen, const std::string& base_name,
                           const c64_picture& picture) {
    for (const Asm6510::data_block& block : chosen.data_files) {
        std::size_t size = data_size(block, picture);
        // A file that fills the room exactly still fits.
        if (size <= static_cast<std::size_t>(block.room)) {
            continue;
        }
        char room[128];
        // The end address is inclusive: a room of 1000 bytes from $0400 ends at $0400 + 1000 - 1 =
        // $07E7.
        std::snprintf(room, sizeof room,
                      "%zu bytes do not fit in the display program, which has room for %d bytes "
                      "from $%04X to $%04X",
                      size, block.room, block.address, block.address + block.room - 1);
        throw error(printable(base_name + block.suffix) + ": " + room);
    }
}

std::size_t expected_program_size(const Asm6510::prg_template& chosen, const c64_picture& picture) {
    std::size_t end = basic_start;
    for (const Asm6510::data_block& block : chosen.data_files) {
        // The highest end wins, whatever the order of the blocks. If that is a block at $2000 with
        // 8000 bytes, the end is 16192 and the file has 2 + 16192 - 2049 = 14145 bytes.
        end = std::max(end, static_cast<std::size_t>(block.address) + data_size(block, picture));
    }
    return load_address_size + end - basic_start;
}

std::string assembler_program(const std::string& tool_dir) {
    // Cygwin's uname reports system names such as "CYGWIN_NT-10.0-19045".
    utsname system{};
    // A failed uname counts as not Cygwin. The name is appended without a separator, so tool_dir
    // must bring its own slash: "tools/" gives "tools/acme".
    bool cygwin = uname(&system) == 0 && std::string_view(system.sysname).starts_with("CYGWIN");
    return tool_dir + (cygwin ? "./acme.exe" : "acme");
}

std::chrono::milliseconds assembler_time_limit() {
    constexpr std::chrono::milliseconds longest{120'000};
    // The tests of a hanging assembler shorten the wait; nothing makes it longer.
    if (const char* text = std::getenv("ZARNIT_TEST_ASSEMBLER_TIME_LIMIT_MS")) {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        // The whole text must be a number from 1 to 119999. "500" gives 500 ms, while "500ms",
        // "0", "-5" and "120000" leave the full limit; a number too large for long is clamped by
        // strtol and fails the upper bound.
        if (end != text && *end == '\0' && value > 0 && value < longest.count()) {
            return std::chrono::milliseconds(value);
        }
    }
    return longest;
}

namespace {

/// The time limit in seconds, with a tenth where it is not whole.
std::string time_limit_text() {
    // Reads the environment again, so the text matches the wait only while the variable stays
    // unchanged. 120000 gives "120 seconds", 1500 gives "1.5 seconds".
    long long milliseconds = assembler_time_limit().count();
    if (milliseconds % 1000 == 0) {
        return std::to_string(milliseconds / 1000) + " seconds";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(milliseconds) / 1000);
    return text;
}

/// What went wrong with the assembler's run, as zarnit -p words it; empty for a clean exit.
std::string command_failure(const program_outcome& outcome, const std::string& command,
                            const std::string& program_name) {
    using how = program_outcome::how;
    switch (outcome.ending) {
        case how::exited:
            return outcome.number == 0
                       ? std::string()
                       : command_message("Command %s exited with code %d", command, outcome.number);
        case how::killed:
            return command_message("Command %s killed by signal %d", command, outcome.number);
        case how::stopped:
            return command_message("Command %s stopped by signal %d", command, outcome.number);
        case how::timed_out:
            // A timeout has no exit code or signal number to report, so it leaves the switch for
            // the message below.
            break;
    }
    return printable(program_name) + ": the assembler (" + command + ") did not finish within " +
           time_limit_text() + " and was ended";
}

}  // namespace

std::string assembler_failure(const program_outcome& outcome, const std::string& shown) {
    using how = program_outcome::how;
    std::string reason;
    switch (outcome.ending) {
        case how::exited:
            if (outcome.number == 0) {
                // Empty means success; assembled_program and do_generate_prg throw any other text
                // as the error.
                return std::string();
            }
            reason = "exited with code " + std::to_string(outcome.number);
            break;
        case how::killed:
            reason = "was killed by signal " + std::to_string(outcome.number);
            break;
        case how::stopped:
            reason = "was stopped by signal " + std::to_string(outcome.number);
            break;
        case how::timed_out:
            reason = "did not finish within " + time_limit_text() + " and was ended";
            break;
    }
    return printable(shown) + ": the assembler " + reason;
}

std::vector<std::uint8_t> assembled_program(const std::string& tool_dir,
                                            const std::string& source_name,
                                            const std::string& program_name,
                                            const std::string& shown) {
    std::vector<std::string> argv{assembler_program(tool_dir), source_name};
    std::string failure = assembler_failure(run_program(argv, assembler_time_limit()), shown);
    if (!failure.empty()) {
        throw error(failure);
    }
    std::error_code unknown;
    // The overload with an error_code returns false instead of throwing for a missing or
    // unreachable file, so the failure gets the message that names shown.
    check(std::filesystem::is_regular_file(program_name, unknown),
          printable(shown) + ": the assembler wrote no program");
    return read_file_bytes(program_name);
}

void do_generate_prg(const std::string& tool_dir, const std::string& base_name,
                     const c64_picture& picture, output_set& outputs, const report_sink& sink,
                     const std::string& shown_program) {
    const Asm6510::prg_template& chosen = template_for(picture);
    // Both checks run before the first write, so a refused picture leaves no source file behind.
    check_base_name_for_assembler(base_name);
    check_data_file_sizes(chosen, base_name, picture);

    // Single-frame pictures fill the second background with 0.
    int bg_color2 = picture.interlace ? picture.frames[1].background : 0;
    std::string source_name = base_name + ".a";
    // The values follow the field order of prg_values; swapping the three colours would still
    // compile but show wrong ones.
    std::string source = fill_placeholders(
        chosen.text, {base_name, picture.border, picture.frames[0].background, bg_color2});
    outputs.write(source_name,
                  {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()});
    std::string program_name = base_name + ".prg";
    // The assembler writes this file itself, so it is announced before the run, for a rollback to
    // cover it after a failure too.
    outputs.expect(program_name);
    outputs.place();

    std::vector<std::string> argv{assembler_program(tool_dir), source_name};
    std::string command = argv[0] + " " + argv[1];
    report(sink, "%s\n", command.c_str());
    program_outcome outcome = run_program(argv, assembler_time_limit());
    // Without shown_program the files bear the user's own name and the message may quote the
    // command; otherwise base_name is a working name that must stay out of it.
    std::string failure = shown_program.empty() ? command_failure(outcome, command, program_name)
                                                : assembler_failure(outcome, shown_program);
    if (!failure.empty()) {
        throw error(failure);
    }
    // Passing program_name as shown lets check_program_file hand a read error on unchanged.
    check_program_file(program_name, expected_program_size(chosen, picture),
                       shown_program.empty() ? program_name : shown_program);
}

}  // namespace zarnit
