#include "cli/convert_file.h"

#include <cstdio>

#include "cli/base_name.h"
#include "cli/display_limits.h"
#include "color/palette.h"
#include "common/error.h"
#include "common/output_set.h"
#include "convert/convert_picture.h"
#include "formats/raw_files.h"
#include "overlays/sprite.h"
#include "overlays/sprite_overlays.h"
#include "picture/picture_reader.h"
#include "picture/width_halving.h"
#include "prg/generate_prg.h"

namespace zarnit {

namespace {

void print_line(const std::string& line) {
    std::fputs(line.c_str(), stdout);
}

/// The conversion of the quantised picture; its failures name the picture, as the intake's
/// do.
c64_picture convert_named_picture(const settings& run, const std::string& base_name,
                                  indexed_image& image) {
    try {
        c64_picture picture = convert_picture(run, image, print_line);
        if (run.generate_prg && !picture.overlay_sprites.empty()) {
            Spriteoverlays::check_display_program_sprites(
                static_cast<int>(picture.overlay_sprites.size()) /
                Spriteoverlays::sprite_block_size);
        }
        return picture;
    } catch (const error& e) {
        throw error(base_name + ": " + e.what());
    }
}

}  // namespace

void convert_file(settings& run, const std::string& file_argument) {
    const std::string base_name = make_base_name(file_argument, running_system_name());
    if (run.generate_prg) {
        // Before anything is read or written.
        check_base_name_for_assembler(base_name);
    }
    rgb_image picture = read_picture(base_name);
    if (run.halve_width) {
        picture = halve_width(picture);
    }
    indexed_image image = convert_to_64_colors(picture);
    picture = rgb_image();
    check_output_can_be_shown(run, base_name, image.width(), image.height());
    c64_picture converted = convert_named_picture(run, base_name, image);
    // The background used is forced on the files after this one.
    run.bg_color = converted.frames[0].background;

    // Every output of the file goes in place only when the whole conversion succeeded;
    // until then a failure leaves the earlier outputs as they were.
    output_set outputs;
    for (const raw_file& file : raw_files(converted)) {
        outputs.write(base_name + file.suffix, file.bytes);
    }
    if (run.generate_prg) {
        do_generate_prg(run.tool_dir, base_name, converted, outputs, print_line);
    }
    outputs.commit();
}

}  // namespace zarnit
