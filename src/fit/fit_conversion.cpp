#include "fit/fit_conversion.h"

#include "common/report.h"
#include "convert/convert_picture.h"
#include "modes/mode_table.h"

namespace zarnit {

conversion_options fit_conversion_options(fit_mode mode, bool halve_width) {
    return conversion_options_of(mode_row_of(mode, halve_width));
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
