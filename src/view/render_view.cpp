#include "view/render_view.h"

#include <string>

#include "color/palette.h"
#include "common/error.h"
#include "view/cell_layout.h"
#include "view/data_files.h"
#include "view/escos_renderer.h"
#include "view/fli_renderer.h"
#include "view/hires_renderer.h"
#include "view/interlace_renderer.h"
#include "view/multicolor_renderer.h"
#include "view/overlay_renderer.h"
#include "view/swap_code.h"
#include "view/view_picture.h"

namespace zarnit {
namespace {

/// The kinds of data files that zarnit writes, each shown its own way.
enum class view_family { hires, overlays, multicolor, fli, escos_hires, escos_multicolor, frames };

view_family family_of(const conversion_options& conversion) {
    bool hires = conversion.mode == display_mode::hires;
    if (conversion.escos) {
        check(!conversion.sprite_overlays && !conversion.interlace &&
                  conversion.mode != display_mode::fli,
              "zarnit-view: ESCOS sprites (-e, -e2) are shown in hires or multicolor only");
        return hires ? view_family::escos_hires : view_family::escos_multicolor;
    }
    if (conversion.interlace) {
        check(!hires, "zarnit-view: -mci or -ass with a later -h has no display");
        check(!conversion.unique_chars, "zarnit-view: -u with -mci or -ass has no display");
        check(conversion.custom_height == 0 || conversion.custom_height == char_height,
              "zarnit-view: -y with -mci or -ass has no display");
        return view_family::frames;
    }
    switch (conversion.mode) {
        case display_mode::fli:
            return view_family::fli;
        case display_mode::hires:
            return conversion.sprite_overlays ? view_family::overlays : view_family::hires;
        default:
            return view_family::multicolor;
    }
}

int required_background(int color) {
    check(color != no_color,
          "zarnit-view: this mode shows a background colour: give the one that zarnit printed "
          "as \"bgcolor\" with -bg n");
    return color;
}

std::string cells_of(std::size_t entries, std::size_t bytes_each) {
    return std::to_string(entries) + " cells of " + std::to_string(bytes_each) + " bytes";
}

/// The data files of one picture or frame, named after the name that zarnit was given.
class picture_files {
public:
    picture_files(const view_settings& view) : m_view(view), m_base(view.picture) {}

    std::string path(const std::string& suffix) const { return m_base + suffix; }

    /// A file of one byte per stored entry, which tells how many entries there are.
    std::vector<std::uint8_t> entry_file(const std::string& suffix, std::size_t& entries) const {
        std::vector<std::uint8_t> bytes = load_data_file(path(suffix));
        entries = count_entries(path(suffix), bytes);
        return bytes;
    }

    /// A file of `bytes_each` bytes per entry.
    std::vector<std::uint8_t> sized_file(const std::string& suffix, std::size_t entries,
                                         std::size_t bytes_each) const {
        std::vector<std::uint8_t> bytes = load_data_file(path(suffix));
        check_file_size(path(suffix), bytes, entries * bytes_each, cells_of(entries, bytes_each));
        return bytes;
    }

    cell_layout layout(std::size_t entries) const {
        return make_cell_layout(m_view, entries, path("_map.bin"));
    }

private:
    const view_settings& m_view;
    std::string m_base;
};

indexed_image render_hires_files(const view_settings& view, bool with_overlays) {
    picture_files files(view);
    std::size_t entries = 0;
    std::vector<std::uint8_t> screen = files.entry_file("-v.bin", entries);
    cell_layout layout = files.layout(entries);
    std::vector<std::uint8_t> bitmap = files.sized_file(".bin", entries, layout.cell_height);
    indexed_image picture = render_hires(layout, bitmap, screen);
    if (with_overlays) {
        std::string sprites_path = files.path("-sprites.bin");
        std::vector<sprite_block> blocks =
            split_sprite_blocks(load_data_file(sprites_path), sprites_path);
        std::vector<std::uint8_t> swap_text = load_data_file(files.path("-swap.a"));
        std::vector<raster_routine> routines = parse_swap_code(
            std::string(swap_text.begin(), swap_text.end()), files.path("-swap.a"));
        draw_overlay_sprites(picture, blocks, routines, sprites_path);
    }
    return picture;
}

indexed_image render_multicolor_files(const view_settings& view) {
    int background = required_background(view.conversion.bg_color);
    picture_files files(view);
    std::size_t entries = 0;
    std::vector<std::uint8_t> color_ram = files.entry_file("-c.bin", entries);
    cell_layout layout = files.layout(entries);
    std::vector<std::uint8_t> screen = files.sized_file("-v.bin", entries, 1);
    std::vector<std::uint8_t> bitmap = files.sized_file(".bin", entries, layout.cell_height);
    return render_multicolor(layout, bitmap, screen, color_ram, background);
}

indexed_image render_fli_files(const view_settings& view) {
    int background = required_background(view.conversion.bg_color);
    picture_files files(view);
    std::size_t entries = 0;
    std::vector<std::uint8_t> color_ram = files.entry_file("-c.bin", entries);
    cell_layout layout = files.layout(entries);
    std::vector<std::uint8_t> bitmap = files.sized_file(".bin", entries, layout.cell_height);
    std::size_t row_pairs = entries * static_cast<std::size_t>(layout.cell_height);
    std::vector<std::uint8_t> screens = load_data_file(files.path("-v.bin"));
    check_file_size(files.path("-v.bin"), screens, fli_screen_ram_size(row_pairs),
                    "eight screen RAMs for " + std::to_string(entries) + " cells");
    return render_fli(layout, bitmap, screens, color_ram, background,
                      view.fli_bug_data ? fli_bug_area::data : fli_bug_area::light_grey);
}

indexed_image render_escos_files(const view_settings& view, view_family family) {
    escos_colors colors{required_background(view.conversion.bg_color), view.sprite_color_1,
                        view.sprite_color_2};
    picture_files files(view);
    bool hires = family == view_family::escos_hires;
    std::size_t entries = 0;
    std::vector<std::uint8_t> block_colors =
        files.entry_file(hires ? "-colors.bin" : "-c.bin", entries);
    cell_layout layout = files.layout(entries);
    std::vector<std::uint8_t> blocks =
        files.sized_file(".bin", entries, static_cast<std::size_t>(layout.cell_height) * 3);
    indexed_image picture = hires ? render_escos_hires(layout, blocks, block_colors, colors)
                                  : render_escos_multicolor(layout, blocks, block_colors, colors);
    // -e2 converts at full height for sprites that the display expands to twice their height.
    return view.conversion.halve_width ? picture : stretch_vertically(picture);
}

/// Frame 1 or 2 of MCI or Asslace as the display program shows it.
indexed_image render_frame(const view_settings& view, int frame_number) {
    int background = frame_number == 1 ? required_background(view.conversion.bg_color)
                     : view.bg2_color != no_color ? view.bg2_color
                                                  : required_background(view.conversion.bg_color);
    picture_files files(view);
    std::string frame = std::to_string(frame_number);
    std::size_t entries = 0;
    std::vector<std::uint8_t> color_ram = files.entry_file("-c.bin", entries);
    cell_layout layout = files.layout(entries);
    std::vector<std::uint8_t> screen = files.sized_file(frame + "-v.bin", entries, 1);
    std::vector<std::uint8_t> bitmap = files.sized_file(frame + ".bin", entries, char_height);
    indexed_image picture = render_multicolor(layout, bitmap, screen, color_ram, background);
    if (view.conversion.mode == display_mode::asslace) {
        draw_asslace_sprites(picture, frame_number);
    } else if (frame_number == 2) {
        picture = scroll_right_one_pixel(picture, background);
    }
    return picture;
}

rgb_image render_colors(const view_settings& view) {
    view_family family = family_of(view.conversion);
    check(view.frame == 0 || family == view_family::frames,
          "zarnit-view: -frame applies to -mci and -ass only");
    check(!view.fli_bug_data || family == view_family::fli,
          "zarnit-view: -flidata applies to -fli only");
    switch (family) {
        case view_family::hires:
            return palette_colors(render_hires_files(view, false));
        case view_family::overlays:
            return palette_colors(render_hires_files(view, true));
        case view_family::multicolor:
            return palette_colors(render_multicolor_files(view));
        case view_family::fli:
            return palette_colors(render_fli_files(view));
        case view_family::escos_hires:
        case view_family::escos_multicolor:
            return palette_colors(render_escos_files(view, family));
        case view_family::frames:
            break;
    }
    if (view.frame != 0) {
        return palette_colors(render_frame(view, view.frame));
    }
    return average_frames(palette_colors(render_frame(view, 1)),
                          palette_colors(render_frame(view, 2)));
}

}  // namespace

rgb_image render_view(const view_settings& view) {
    rgb_image picture = render_colors(view);
    if (view.with_border) {
        picture = add_border(picture, view.conversion.border_color);
    }
    // Bounds what -scale asks for, with room for a PAL screen and its border at scale 16.
    constexpr long long largest_output_pixels = 32LL * 1024 * 1024;
    long long output_pixels = static_cast<long long>(picture.width) * picture.height *
                              view.scale * view.scale;
    check(output_pixels <= largest_output_pixels,
          "zarnit-view: the PNG would have " + std::to_string(output_pixels) +
              " pixels; give a smaller -scale");
    return view.scale == 1 ? picture : enlarge(picture, view.scale);
}

}  // namespace zarnit
