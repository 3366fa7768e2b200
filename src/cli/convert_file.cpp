#include "cli/convert_file.h"

#include "cli/base_name.h"
#include "cli/conversion_dispatch.h"
#include "color/palette.h"
#include "picture/picture_reader.h"
#include "picture/width_halving.h"

namespace zarnit {

void convert_file(settings& run, const std::string& file_argument) {
    const std::string base_name = make_base_name(file_argument, running_system_name());
    rgb_image picture = read_picture(base_name);
    if (run.halve_width) {
        picture = halve_width(picture);
    }
    indexed_image image = convert_to_64_colors(picture);
    convert_indexed_picture(run, base_name, image);
}

}  // namespace zarnit
