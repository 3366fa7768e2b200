/*
 * Runs zarnit's conversion in memory, either to learn whether a picture converts and which colours
 * are found, or to get the converted picture itself. Both checks go through convert_for_check,
 * which collects colours from the report lines and turns a thrown error into the outcome's failure
 * text. convert_fitted lets such an error reach its caller.
 */
#include "fit/fit_conversion.h"

#include <cstdio>
#include <string>

#include "common/error.h"
#include "common/report.h"
#include "convert/convert_picture.h"
#include "modes/mode_table.h"

namespace zarnit {

conversion_options fit_conversion_options(fit_mode mode, bool halve_width) {
    return conversion_options_of(mode_row_of(mode, halve_width));
}

namespace {

// zarnit's conversion of the picture with these options; its report lines give the colours
// it found, also when a later step fails.
conversion_outcome convert_for_check(const indexed_image& picture,
                                     const conversion_options& options) {
    conversion_outcome outcome;
    report_sink found = [&](const std::string& line) {
        // sscanf returns 1 only when the text before the number matches, so "bgcolor: 6" adds 6
        // and unrelated lines add nothing. The colours keep the order of the report lines.
        for (const char* label : {"bgcolor: %d\n", "$d025: %d\n", "$d026: %d\n"}) {
            int color = 0;
            if (std::sscanf(line.c_str(), label, &color) == 1) {
                outcome.found_colors.push_back(color);
            }
        }
    };
    indexed_image image = picture;
    try {
        convert_picture(options, image, found);
    } catch (const error& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

}  // namespace

conversion_outcome check_conversion(const indexed_image& picture, fit_mode mode) {
    return convert_for_check(picture, fit_conversion_options(mode, false));
}

conversion_outcome check_interlaced_conversion(const indexed_image& picture, fit_mode mode,
                                               int background) {
    conversion_options options = fit_conversion_options(mode, false);
    try {
        // Tested before converting, so that a cell lacking the background becomes a failure here.
        if (!two_frame_backgrounds(options, picture).contains(background)) {
            return {"A four-colour cell lacks the background " + std::to_string(background), {}};
        }
    } catch (const error& e) {
        return {e.what(), {}};
    }
    options.bg_color = background;
    conversion_outcome outcome = convert_for_check(picture, options);
    if (outcome.failure.empty()) {
        // Success lists the forced colour once per frame, replacing what the report lines gave.
        outcome.found_colors = {background, background};
    }
    return outcome;
}

c64_picture convert_fitted(const fit_result& fit, const conversion_options& options) {
    indexed_image image = fit.zarnit_picture;
    conversion_options forced = options;
    // With no_color, the background setting of the given options stays in force.
    if (fit.forced_background != no_color) {
        forced.bg_color = fit.forced_background;
    }
    return convert_picture(forced, image, silent_report());
}

}  // namespace zarnit
