#include "fit/fit_conversion.h"

#include "common/report.h"
#include "convert/convert_picture.h"

namespace zarnit {

conversion_options fit_conversion_options(fit_mode mode, bool halve_width) {
    conversion_options options;
    switch (mode) {
        case fit_mode::hires:
            options.mode = display_mode::hires;
            break;
        case fit_mode::multicolor:
            options.mode = display_mode::multicolor;
            break;
        case fit_mode::fli:
            options.mode = display_mode::fli;
            break;
        case fit_mode::mci:
            options.mode = display_mode::multicolor;
            options.interlace = true;
            break;
        case fit_mode::asslace:
            options.mode = display_mode::asslace;
            options.interlace = true;
            break;
        case fit_mode::escos_hires:
            options.mode = display_mode::hires;
            options.escos = true;
            break;
        case fit_mode::escos_multicolor:
            options.mode = display_mode::multicolor;
            options.escos = true;
            break;
    }
    options.halve_width = halve_width;
    return options;
}

c64_picture convert_fitted(const fit_result& fit, const conversion_options& options) {
    indexed_image image = fit.zarnit_picture;
    conversion_options forced = options;
    if (fit.forced_background != no_color) {
        forced.bg_color = fit.forced_background;
    }
    return convert_picture(forced, image, silent_report());
}

}  // namespace zarnit
