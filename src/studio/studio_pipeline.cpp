/*
 * Makes what the page shows and offers for download from one source picture and one set of
 * options. Both make_preview and make_studio_file take the fit from the shared recent_fits, then
 * split: character modes work directly on the fitted screen, while the other modes first convert
 * the fit to a C64 picture and render or pack that. Which files a mode can have is decided in
 * file_unavailable_reason, which make_studio_file asks before doing any work. The functions at the
 * end reduce an upload's file name to characters that are harmless in a header or a file name.
 */
#include "studio/studio_pipeline.h"

#include <algorithm>
#include <array>
#include <utility>

#include "color/lab_color.h"
#include "common/error.h"
#include "fit/char_pipeline.h"
#include "fit/fit_conversion.h"
#include "formats/d64_image.h"
#include "formats/editor_file.h"
#include "formats/petscii_stream.h"
#include "modes/mode_table.h"
#include "picture/png_writer.h"
#include "prg/char_display.h"
#include "prg/crunched_program.h"
#include "prg/display_program.h"
#include "prg/show_program.h"
#include "view/render_picture.h"

namespace zarnit {
namespace {

// Read in both directions, by parse_file_kind and by studio_file_kind_name. A new kind needs a row
// here, or its name is refused in requests and comes out empty in the file list.
const std::array<std::pair<const char*, studio_file_kind>, 8> file_kind_names = {{
    {"fitted", studio_file_kind::fitted},
    {"preview", studio_file_kind::preview},
    {"editor", studio_file_kind::editor},
    {"prg", studio_file_kind::prg},
    {"plain-prg", studio_file_kind::plain_prg},
    {"d64", studio_file_kind::d64},
    {"show", studio_file_kind::show},
    {"seq", studio_file_kind::seq},
}};

// The kind alone does not pick the row: halve_width is part of the key, so both must come from the
// same options.
const mode_row& mode_of(const studio_options& options) {
    return mode_row_of(options.fit.mode, options.fit.halve_width);
}

// The editor file that holds the mode; empty where no editor format does.
std::string editor_extension(const studio_options& options) {
    const mode_row& mode = mode_of(options);
    // Where a mode has several extensions, the first one names the download and selects its
    // format.
    return mode.editor_extensions.empty() ? "" : mode.editor_extensions.front();
}

// The editor format that holds the mode's pictures.
editor_format editor_format_of(const studio_options& options) {
    // Call this only for a mode that has an editor extension. make_studio_file keeps to that,
    // because file_unavailable_reason has already refused the editor kind for the others.
    editor_format format = editor_format::koala;
    editor_format_of_path(editor_extension(options), format);
    return format;
}

// Compares the scaled source with the fitted colours pixel by pixel; target.pixels and logical
// must run in the same order. Errors of 1, 2 and 6 give a mean of 3 and a maximum of 6. A fit
// without pixels leaves both values at 0.
void measure_error(const fit_result& fit, studio_preview& preview) {
    const auto& palette = palette_lab();
    double total = 0;
    double worst = 0;
    for (std::size_t i = 0; i < fit.target.pixels.size(); ++i) {
        // The mask keeps the index within the 16 colours.
        double e = ciede2000(fit.target.pixels[i], palette[fit.logical[i] & 15]);
        total += e;
        worst = std::max(worst, e);
    }
    if (!fit.target.pixels.empty()) {
        preview.mean_error = total / static_cast<double>(fit.target.pixels.size());
    }
    preview.max_error = worst;
}

struct converted {
    conversion_options run;
    c64_picture picture;
};

// zarnit's conversion of the fitted picture.
converted convert_for_studio(const fit_result& fit, const studio_options& options) {
    return {options.conversion, convert_fitted(fit, options.conversion)};
}

// What the machine shows of the converted picture, without border.
rgb_image render_converted(const converted& done) {
    return render_picture(done.picture, 0, "picture");
}

// The crunched display program, as zarnit-fit writes it by default.
std::vector<std::uint8_t> make_prg(const converted& done, const studio_tools& tools) {
    // The display program is built first and then crunched together with the picture it shows;
    // both steps need the tool folder.
    const char* shown = "the display program";
    return make_crunched_program(
        done.picture, make_display_program(done.picture, tools.tool_dir, shown), tools.tool_dir,
        shown);
}

// The error of a character screen's picture against the scaled source, as measure_error
// gives it for the bitmap modes.
void measure_char_error(const rgb_image& source, const studio_options& options,
                        const char_fit_result& fit, studio_preview& preview) {
    // The source is scaled here with the same options and geometry as the fit, so that position x,
    // y means the same spot in aim and in fit.shown.
    rgb_image aim = scaled_source(source, options.fit, geometry_for(options.fit));
    const auto& palette = palette_lab();
    double total = 0;
    double worst = 0;
    for (int y = 0; y < fit.shown.height(); ++y) {
        for (int x = 0; x < fit.shown.width(); ++x) {
            double e = ciede2000(rgb_to_lab(aim.at(x, y)), palette[fit.shown.at(x, y) & 15]);
            total += e;
            worst = std::max(worst, e);
        }
    }
    // The width becomes a double before the multiplication, so the product is not computed in int.
    preview.mean_error = total / (static_cast<double>(fit.shown.width()) * fit.shown.height());
    preview.max_error = worst;
}

// There is no conversion step here: the fit's own output is already the picture to show, so the
// callback is handed to the fit and not called again afterwards.
studio_preview char_preview(const std::shared_ptr<const rgb_image>& source, recent_fits& fits,
                            const studio_options& options, const stage_callback& on_stage) {
    std::shared_ptr<const char_fit_result> fit = fits.characters(source, options.fit, on_stage);
    studio_preview preview;
    preview.png = encode_png(fit->output);
    preview.width = fit->output.width;
    preview.height = fit->output.height;
    measure_char_error(*source, options, *fit, preview);
    return preview;
}

// A character screen's download: its picture, or its display program alone or on a disk.
// The display program of a character screen is never crunched, so prg and plain_prg are
// the same program, as zarnit-fit writes it with or without --no-crunch.
std::vector<std::uint8_t> char_file_bytes(const std::shared_ptr<const rgb_image>& source,
                                          recent_fits& fits, const std::string& picture_name,
                                          studio_file_kind kind, const studio_options& options,
                                          const studio_tools& tools, const std::string& file_name) {
    // No stage callback is passed, so unlike a preview a download is not given up halfway.
    std::shared_ptr<const char_fit_result> fit = fits.characters(source, options.fit);
    if (kind == studio_file_kind::seq) {
        // The stream depends on which half of the character set the screen was fitted with, so the
        // half travels with it.
        return petscii_stream_bytes(fit->screen, options.fit.half);
    }
    bool wants_program = kind == studio_file_kind::prg || kind == studio_file_kind::plain_prg ||
                         kind == studio_file_kind::d64;
    // Every kind other than seq and the three program kinds ends here, so fitted and preview give
    // the same bytes in a character mode.
    if (!wants_program) {
        return encode_png(fit->output);
    }
    std::vector<std::uint8_t> program = make_char_display_program(
        fit->screen, options.conversion.border_color, tools.tool_dir, "the display program");
    // The disk image gets the picture's name and the download's name as well; the other two kinds
    // return the bare program.
    return kind == studio_file_kind::d64 ? make_d64_image(program, picture_name, file_name)
                                         : program;
}

}  // namespace

// Character modes branch off first, because fits.bitmap serves only the remaining modes. For those
// the path is fit, convert, render, encode.
studio_preview make_preview(const std::shared_ptr<const rgb_image>& source, recent_fits& fits,
                            const studio_options& options, const stage_callback& on_stage) {
    if (is_character_mode(options.fit.mode)) {
        return char_preview(source, fits, options, on_stage);
    }
    std::shared_ptr<const fit_result> fit = fits.bitmap(source, options.fit, on_stage);
    // The callback may throw here too, which saves the conversion when the result is no longer
    // wanted. It is empty by default and so has to be tested before the call.
    if (on_stage) {
        on_stage("converting");
    }
    rgb_image shown = render_converted(convert_for_studio(*fit, options));
    studio_preview preview;
    preview.png = encode_png(shown);
    preview.width = shown.width;
    preview.height = shown.height;
    // The errors are taken from the fit and not from the rendered picture, so they describe the
    // choice of colours before the conversion.
    measure_error(*fit, preview);
    return preview;
}

// The match is exact and case-sensitive. An empty name, as a request without a kind gives, throws
// like any unknown one.
studio_file_kind parse_file_kind(const std::string& name) {
    for (const auto& [text, kind] : file_kind_names) {
        if (name == text) {
            return kind;
        }
    }
    throw error("unknown file kind '" + name +
                "'; use fitted, preview, editor, prg, plain-prg, d64, show or seq");
}

std::string studio_file_kind_name(studio_file_kind kind) {
    for (const auto& [text, value] : file_kind_names) {
        if (value == kind) {
            return text;
        }
    }
    return "";
}

// A kind in this list may still be impossible in the mode; file_unavailable_reason tells which.
// Only seq is left out altogether, unless the mode is petscii.
std::vector<studio_file_kind> studio_file_kinds(const studio_options& options) {
    std::vector<studio_file_kind> kinds = {
        studio_file_kind::fitted,    studio_file_kind::preview, studio_file_kind::editor,
        studio_file_kind::prg,       studio_file_kind::plain_prg, studio_file_kind::d64,
        studio_file_kind::show};
    if (options.fit.mode == fit_mode::petscii) {
        kinds.push_back(studio_file_kind::seq);
    }
    return kinds;
}

// The answer depends on the kind and the mode's table row, not on the picture, so it can be asked
// before any fit exists. An empty string means yes. The last return is reached only by a value
// outside the enum.
std::string file_unavailable_reason(studio_file_kind kind, const studio_options& options) {
    switch (kind) {
        case studio_file_kind::seq:
            if (options.fit.mode != fit_mode::petscii) {
                return "only the petscii mode makes a .seq file";
            }
            return "";
        case studio_file_kind::fitted:
        case studio_file_kind::preview:
            return "";
        case studio_file_kind::editor:
            if (editor_extension(options).empty()) {
                return "no editor file holds the " + options.mode_name + " mode";
            }
            return "";
        case studio_file_kind::prg:
        case studio_file_kind::plain_prg:
        case studio_file_kind::d64:
            if (mode_of(options).routine == display_routine::none) {
                return "there is no display program for ESCOS pictures";
            }
            return "";
        case studio_file_kind::show:
            switch (mode_of(options).routine) {
                case display_routine::hires:
                case display_routine::multicolor:
                case display_routine::fli:
                case display_routine::mci:
                case display_routine::asslace:
                    return "";
                default:
                    return "a show holds hires, multicolor, FLI, MCI and Asslace pictures only";
            }
    }
    return "unknown file kind";
}

// A picture "cat" in the hires mode gives "cat-hires.png" for fitted, "cat-hires-preview.png" for
// preview and "cat-hires-plain.prg" for plain_prg. The suffixes keep kinds that share an extension
// apart.
std::string studio_file_name(const std::string& picture_name, studio_file_kind kind,
                             const studio_options& options) {
    std::string stem = picture_name + "-" + options.mode_name;
    switch (kind) {
        case studio_file_kind::fitted:
            return stem + ".png";
        case studio_file_kind::preview:
            return stem + "-preview.png";
        case studio_file_kind::editor: {
            std::string extension = editor_extension(options);
            // The file list asks for names of unavailable kinds as well, so a mode without an
            // editor format still needs some name; ".bin" fills in.
            return stem + (extension.empty() ? ".bin" : extension);
        }
        case studio_file_kind::prg:
            return stem + ".prg";
        case studio_file_kind::plain_prg:
            return stem + "-plain.prg";
        case studio_file_kind::d64:
            return stem + ".d64";
        case studio_file_kind::show:
            return stem + "-show.prg";
        case studio_file_kind::seq:
            return stem + ".seq";
    }
    return stem;
}

// The order is refusal, name, fit, conversion, packing. Each kind stops as early as it can: a
// refused one before the fit, a fitted one before the conversion.
studio_file make_studio_file(const std::shared_ptr<const rgb_image>& source, recent_fits& fits,
                             const std::string& picture_name, studio_file_kind kind,
                             const studio_options& options, const studio_tools& tools) {
    std::string reason = file_unavailable_reason(kind, options);
    if (!reason.empty()) {
        throw error(reason);
    }
    studio_file file;
    file.name = studio_file_name(picture_name, kind, options);
    if (is_character_mode(options.fit.mode)) {
        file.bytes = char_file_bytes(source, fits, picture_name, kind, options, tools, file.name);
        return file;
    }
    // A TruePaint file holds both MCI frames on one background, as zarnit-fit makes it.
    fit_options fit_wanted = options.fit;
    // The format is looked up only for the editor kind, thanks to the short circuit. The change is
    // made to a copy, so the caller's options stay as they were.
    fit_wanted.one_background = kind == studio_file_kind::editor &&
                                editor_format_of(options) == editor_format::true_paint;
    std::shared_ptr<const fit_result> fit = fits.bitmap(source, fit_wanted);
    if (kind == studio_file_kind::fitted) {
        file.bytes = encode_png(fit->output);
        return file;
    }
    converted done = convert_for_studio(*fit, options);
    if (kind == studio_file_kind::editor) {
        editor_format format = editor_format_of(options);
        check_editor_format(done.picture, format, file.name);
        file.bytes = editor_file_bytes(done.picture, format, file.name);
    } else if (kind == studio_file_kind::prg) {
        file.bytes = make_prg(done, tools);
    } else if (kind == studio_file_kind::plain_prg) {
        file.bytes = make_display_program(done.picture, tools.tool_dir, "the display program");
    } else if (kind == studio_file_kind::d64) {
        // The disk holds the crunched program, the same one that the prg kind delivers.
        file.bytes = make_d64_image(make_prg(done, tools), picture_name, file.name);
    } else if (kind == studio_file_kind::show) {
        file.bytes = make_show_program({make_show_slide(done.picture, file.name)}, {},
                                       tools.tool_dir, file.name);
    } else {
        // Only preview is left at this point: fitted has returned above, and seq is refused
        // outside the petscii mode.
        file.bytes = encode_png(render_converted(done));
    }
    return file;
}

namespace {

// Replaces byte by byte, so a letter of two bytes in UTF-8 becomes two underscores. Leading dots
// are dropped without counting towards the length: "..a b.png" gives "a_b.png". max_length must be
// at least 1, because the length is compared after a character has been added.
std::string safe_characters(const std::string& text, std::size_t max_length) {
    std::string safe;
    for (char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        if (safe.empty() && c == '.') {
            continue;  // a leading dot would hide the downloaded file
        }
        safe += plain ? c : '_';
        if (safe.size() == max_length) {
            break;
        }
    }
    return safe.empty() ? "picture" : safe;
}

// Both kinds of slash count, so "pics\cat.png" gives "cat.png". Without a slash, npos + 1 wraps to
// 0 and the whole name is kept; a name that ends in a slash gives an empty one.
std::string without_folders(const std::string& file_name) {
    return file_name.substr(file_name.find_last_of("/\\") + 1);
}

}  // namespace

// The cut at 60 characters comes last and takes no care of the extension, so a very long name can
// lose it.
std::string safe_file_name(const std::string& file_name) {
    return safe_characters(without_folders(file_name), 60);
}

std::string picture_name_from(const std::string& file_name) {
    std::string name = without_folders(file_name);
    // Only the last extension goes: "cat.old.png" gives "cat.old". A dot in first place does not
    // start an extension, so ".png" is kept here and becomes "png" below.
    if (std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return safe_characters(name, 40);
}

}  // namespace zarnit
