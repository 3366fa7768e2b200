/*
 * Decides what a fit writes to a path and what that output demands of the fit. fit_output_of
 * derives a kind from the path, and the later functions go by that stored kind and format.
 * check_fit_output refuses a kind the mode cannot fill, and the small predicates tell a caller
 * what has to be made for it. converted_output_bytes comes last, turning the finished picture or
 * program into file bytes. Refusals are thrown as errors that begin with the path.
 */
#include "fit/fit_outputs.h"

#include <algorithm>
#include <cctype>

#include "common/error.h"
#include "formats/d64_image.h"
#include "formats/editor_file.h"
#include "modes/mode_table.h"

namespace zarnit {
namespace {

// The dot is kept and the case lowered, so "Photo.PNG" gives ".png"; a name without a dot gives an
// empty string.
std::string lower_extension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "out.d/picture" the dot is at 3 and
    // the slash at 5, so the file has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = path.substr(dot);
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // so each byte passes through unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The mode as zarnit-fit's options spell it, for messages.
std::string mode_words(fit_mode mode, bool halve_width) {
    return "the " + zarnit_mode_options(mode, halve_width) + " mode";
}

}  // namespace

fit_output fit_output_of(const std::string& path) {
    fit_output output;
    output.path = path;
    std::string extension = lower_extension(path);
    if (extension == ".png") {
        output.kind = fit_output_kind::png;
    } else if (extension == ".prg") {
        output.kind = fit_output_kind::prg;
    } else if (extension == ".d64") {
        output.kind = fit_output_kind::d64;
    } else if (extension == ".chr") {
        output.kind = fit_output_kind::glyphs;
    } else if (extension == ".scr") {
        output.kind = fit_output_kind::codes;
    } else if (extension == ".col") {
        output.kind = fit_output_kind::colors;
    } else if (extension == ".seq") {
        output.kind = fit_output_kind::petscii;
    } else if (editor_format_of_path(path, output.format)) {
        // The call also fills in output.format, which the branches above leave at its default.
        output.kind = fit_output_kind::editor;
    } else {
        throw error(path +
                    ": unknown output format; use .png, .kla, .ocp, .art, .bml, .mci, .prg, "
                    ".d64, .chr, .scr, .col or .seq");
    }
    return output;
}

void check_fit_output(const fit_output& output, fit_mode mode, bool halve_width) {
    switch (output.kind) {
        case fit_output_kind::png:
            return;
        case fit_output_kind::editor: {
            const editor_layout& layout = written_layout(output.format);
            if (!holds_mode(mode_row_of(mode, halve_width), layout.extension)) {
                throw error(output.path + ": " + layout.name + " files (" + layout.extension +
                            ") cannot hold pictures of " + mode_words(mode, halve_width));
            }
            return;
        }
        case fit_output_kind::prg:
        case fit_output_kind::d64:
            // Both kinds carry the display program, so a mode whose table row names no routine can
            // fill neither.
            if (mode_row_of(mode, halve_width).routine == display_routine::none) {
                throw error(output.path + ": there is no display program for pictures of " +
                            mode_words(mode, halve_width));
            }
            return;
        case fit_output_kind::glyphs:
        case fit_output_kind::codes:
        case fit_output_kind::colors:
            if (!is_character_mode(mode)) {
                throw error(output.path + ": character files (" + lower_extension(output.path) +
                            ") hold the character modes (-chars), not pictures of " +
                            mode_words(mode, halve_width));
            }
            return;
        case fit_output_kind::petscii:
            // Stricter than the character files above: those take each mode that is_character_mode
            // accepts, a stream just this one.
            if (mode != fit_mode::petscii) {
                throw error(output.path +
                            ": PETSCII streams (.seq) hold the -petscii mode, "
                            "not pictures of " +
                            mode_words(mode, halve_width));
            }
            return;
    }
}

bool is_char_output(const fit_output& output) {
    return output.kind == fit_output_kind::glyphs || output.kind == fit_output_kind::codes ||
           output.kind == fit_output_kind::colors || output.kind == fit_output_kind::petscii;
}

// True for editor files, .prg and .d64. Character files are left out along with .png.
bool needs_conversion(const fit_output& output) {
    return output.kind != fit_output_kind::png && !is_char_output(output);
}

bool needs_one_background(const fit_output& output) {
    // The format means something only for editor files, so the kind is tested with it.
    return output.kind == fit_output_kind::editor && output.format == editor_format::true_paint;
}

bool needs_program(const fit_output& output) {
    return output.kind == fit_output_kind::prg || output.kind == fit_output_kind::d64;
}

// Each kind reads only its own arguments: an editor file ignores program and picture_name, and a
// .prg ignores picture. The program may therefore be empty where needs_program is false.
std::vector<std::uint8_t> converted_output_bytes(const fit_output& output,
                                                 const c64_picture& picture,
                                                 const std::vector<std::uint8_t>& program,
                                                 const std::string& picture_name) {
    switch (output.kind) {
        case fit_output_kind::editor:
            return editor_file_bytes(picture, output.format, output.path);
        case fit_output_kind::prg:
            return program;
        case fit_output_kind::d64:
            return make_d64_image(program, picture_name, output.path);
        // The kinds for which needs_conversion is false leave the switch and reach the error
        // below, so a caller that skips that test gets an exception, not an empty file.
        case fit_output_kind::png:
        case fit_output_kind::glyphs:
        case fit_output_kind::codes:
        case fit_output_kind::colors:
        case fit_output_kind::petscii:
            break;
    }
    throw error(output.path + ": a PNG output is not made from the converted picture");
}

}  // namespace zarnit
