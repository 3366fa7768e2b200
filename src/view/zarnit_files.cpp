/*
 * Turns the view settings into a family of data files, then either lists the names of those files
 * or loads them into a c64_picture. The loaders share one order: read a file with one byte per
 * stored entry, lay out the cells from that count, then check the sizes of the other files against
 * the count and the cell height. Options that have no display are refused while the family is
 * chosen, before a file is opened. Both public functions go through that same choice, so a new
 * family has to be added to each of them.
 */
#include "view/zarnit_files.h"

#include <string>

#include "common/error.h"
#include "formats/raw_layout.h"
#include "view/cell_layout.h"
#include "view/data_files.h"
#include "view/fli_renderer.h"
#include "view/overlay_renderer.h"

namespace zarnit {
namespace {

/// The kinds of data files that zarnit writes, each read its own way.
enum class view_family { hires, overlays, multicolor, fli, escos_hires, escos_multicolor, frames };

// The order of the tests matters. ESCOS is decided first and refuses overlays, interlace and FLI,
// so the later branches need not consider it. Interlace comes next, because it takes two frames
// whatever the remaining mode is. Only then does the mode alone decide, with overlays counting in
// hires only.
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
        // A height of 0 passes as well as char_height. load_frame_files relies on this when it
        // takes char_height as the number of bitmap bytes per cell.
        check(conversion.custom_height == 0 || conversion.custom_height == char_height,
              "zarnit-view: -y with -mci or -ass has no display");
        return view_family::frames;
    }
    switch (conversion.mode) {
        case display_mode::fli:
            return view_family::fli;
        case display_mode::hires:
            return conversion.sprite_overlays ? view_family::overlays : view_family::hires;
        // Modes other than FLI and hires are read as plain multicolor once interlace has been
        // ruled out.
        default:
            return view_family::multicolor;
    }
}

/// The suffix of the file that holds `part` for the view's options.
std::string suffix_of(const view_settings& view, raw_part part, int frame = 0) {
    const conversion_options& conversion = view.conversion;
    return raw_suffix(raw_layout_of(conversion.mode, conversion.interlace, conversion.escos), part,
                      frame);
}

// Returns the colour unchanged, so that a loader can check and assign in one step. The loaders
// call it before they open a file, so a missing -bg is reported ahead of a missing or wrongly
// sized file.
int required_background(int color) {
    check(color != no_color,
          "zarnit-view: this mode shows a background colour: give the one that zarnit printed "
          "as \"bgcolor\" with -bg n");
    return color;
}

// Describes the expected size for the message of a size check: 1000 entries of 8 bytes give "1000
// cells of 8 bytes".
std::string cells_of(std::size_t entries, std::size_t bytes_each) {
    return std::to_string(entries) + " cells of " + std::to_string(bytes_each) + " bytes";
}

/// The data files of one picture or frame, named after the name that zarnit was given.
class picture_files {
public:
    picture_files(const view_settings& view) : m_view(view), m_base(view.picture) {}

    // The suffix is appended to the whole name as given; nothing is cut off or put between them.
    std::string path(const std::string& suffix) const { return m_base + suffix; }

    /// A file of one byte per stored entry, which tells how many entries there are.
    std::vector<std::uint8_t> entry_file(const std::string& suffix, std::size_t& entries) const {
        // The count goes out through `entries`, so this call has to come before lay_out and
        // sized_file, which take it as their input.
        std::vector<std::uint8_t> bytes = load_data_file(path(suffix));
        entries = count_entries(path(suffix), bytes);
        return bytes;
    }

    /// A file of `bytes_each` bytes per entry.
    std::vector<std::uint8_t> sized_file(const std::string& suffix, std::size_t entries,
                                         std::size_t bytes_each) const {
        std::vector<std::uint8_t> bytes = load_data_file(path(suffix));
        // The size must match the entry count from the first file: 1000 entries of 8 bytes need
        // 8000 bytes.
        check_file_size(path(suffix), bytes, entries * bytes_each, cells_of(entries, bytes_each));
        return bytes;
    }

    /// Places the cells of a picture whose files hold `entries` entries.
    void lay_out(c64_picture& picture, std::size_t entries) const {
        // Sets cell_height, which most loaders use afterwards to work out the bitmap size, so it
        // has to run before the bitmap is read.
        cell_layout layout = make_cell_layout(m_view, entries, path(char_map_suffix));
        picture.columns = layout.columns;
        picture.rows = layout.rows;
        picture.cell_width = layout.cell_width;
        picture.cell_height = layout.cell_height;
        // With unique characters a cell refers to a stored entry by number, so the picture needs
        // the map from cells to entries. Otherwise char_map is left untouched.
        if (m_view.conversion.unique_chars) {
            picture.char_map.assign(layout.entry_of_cell.begin(), layout.entry_of_cell.end());
        }
    }

private:
    // A reference, not a copy: the settings must outlive this object. The loaders create it as a
    // local from their own argument, which meets that.
    const view_settings& m_view;
    std::string m_base;
};

void load_hires_files(const view_settings& view, bool with_overlays, c64_picture& picture) {
    picture_files files(view);
    std::size_t entries = 0;
    c64_frame& frame = picture.frames[0];
    // Hires has no colour RAM file to count by, so the screen RAM, with one byte per entry, gives
    // the number of entries.
    frame.screen = files.entry_file(suffix_of(view, raw_part::screen), entries);
    files.lay_out(picture, entries);
    frame.bitmap = files.sized_file(suffix_of(view, raw_part::bitmap), entries,
                                    static_cast<std::size_t>(picture.cell_height));
    if (with_overlays) {
        std::string sprites_path = files.path(overlay_sprites_suffix);
        picture.overlay_sprites = load_data_file(sprites_path);
        split_sprite_blocks(picture.overlay_sprites, sprites_path);
        std::vector<std::uint8_t> swap_text = load_data_file(files.path(swap_code_suffix));
        // The swap code is kept as text, so its bytes are copied one by one into characters.
        picture.swap_code.assign(swap_text.begin(), swap_text.end());
    }
}

void load_multicolor_files(const view_settings& view, c64_picture& picture) {
    c64_frame& frame = picture.frames[0];
    frame.background = required_background(view.conversion.bg_color);
    picture_files files(view);
    std::size_t entries = 0;
    // The colour RAM sets the entry count here. The screen RAM also has one byte per entry, but is
    // checked against that count instead of setting it.
    picture.color_ram = files.entry_file(suffix_of(view, raw_part::color_ram), entries);
    files.lay_out(picture, entries);
    frame.screen = files.sized_file(suffix_of(view, raw_part::screen), entries, 1);
    frame.bitmap = files.sized_file(suffix_of(view, raw_part::bitmap), entries,
                                    static_cast<std::size_t>(picture.cell_height));
}

void load_fli_files(const view_settings& view, c64_picture& picture) {
    c64_frame& frame = picture.frames[0];
    frame.background = required_background(view.conversion.bg_color);
    picture_files files(view);
    std::size_t entries = 0;
    picture.color_ram = files.entry_file(suffix_of(view, raw_part::color_ram), entries);
    files.lay_out(picture, entries);
    // In FLI the screen data grows with the pixel rows: 1000 entries of 8 rows pass 8000 to
    // fli_screen_ram_size. That function gives the expected size, so the file is loaded and
    // checked directly instead of through sized_file.
    std::size_t rows = static_cast<std::size_t>(picture.cell_height);
    frame.bitmap = files.sized_file(suffix_of(view, raw_part::bitmap), entries, rows);
    std::string screens = files.path(suffix_of(view, raw_part::screen));
    frame.screen = load_data_file(screens);
    check_file_size(screens, frame.screen, fli_screen_ram_size(entries * rows),
                    "eight screen RAMs for " + std::to_string(entries) + " cells");
}

void load_escos_files(const view_settings& view, c64_picture& picture) {
    picture.escos = true;
    // -e2 converts at full height for sprites that the display expands to twice their height.
    picture.stretched = !view.conversion.halve_width;
    picture.frames[0].background = required_background(view.conversion.bg_color);
    picture.sprite_color_1 = view.sprite_color_1;
    picture.sprite_color_2 = view.sprite_color_2;
    picture_files files(view);
    std::size_t entries = 0;
    picture.color_ram = files.entry_file(suffix_of(view, raw_part::color_ram), entries);
    files.lay_out(picture, entries);
    // The bitmap takes sprite_width / 8 bytes per row. With sprites 24 pixels wide that is 3
    // bytes, so a cell of 21 rows needs 63. The multiplication comes first, before the division by
    // 8. No screen RAM is read for these blocks.
    picture.frames[0].bitmap =
        files.sized_file(suffix_of(view, raw_part::bitmap), entries,
                         static_cast<std::size_t>(picture.cell_height) * sprite_width / 8);
}

/// MCI or Asslace: both frames and the colour RAM that they share.
void load_frame_files(const view_settings& view, c64_picture& picture) {
    int background = required_background(view.conversion.bg_color);
    picture.frames[0].background = background;
    // Without a second background both frames get the first: -bg 6 alone gives 6 and 6.
    picture.frames[1].background = view.bg2_color != no_color ? view.bg2_color : background;
    picture_files files(view);
    std::size_t entries = 0;
    picture.color_ram = files.entry_file(suffix_of(view, raw_part::color_ram), entries);
    files.lay_out(picture, entries);
    for (int frame = 0; frame < 2; ++frame) {
        c64_frame& data = picture.frames[static_cast<std::size_t>(frame)];
        data.screen = files.sized_file(suffix_of(view, raw_part::screen, frame), entries, 1);
        data.bitmap =
            files.sized_file(suffix_of(view, raw_part::bitmap, frame), entries, char_height);
    }
}

}  // namespace

// Only builds names and opens nothing, but option combinations that family_of refuses end here
// too.
std::vector<std::string> zarnit_input_files(const view_settings& view) {
    std::vector<std::string> suffixes;
    view_family family = family_of(view.conversion);
    if (family == view_family::frames) {
        // The two frames share one colour RAM, so it is listed once, outside the loop over the
        // frames.
        suffixes.push_back(suffix_of(view, raw_part::color_ram));
    }
    for (int frame = 0; frame < (family == view_family::frames ? 2 : 1); ++frame) {
        if (family == view_family::frames && view.frame != 0 && view.frame != frame + 1) {
            continue;
        }
        suffixes.push_back(suffix_of(view, raw_part::bitmap, frame));
        // ESCOS multicolor blocks have no screen RAM: zarnit's file for it stays empty.
        if (family != view_family::escos_hires && family != view_family::escos_multicolor) {
            suffixes.push_back(suffix_of(view, raw_part::screen, frame));
        }
    }
    if (family == view_family::overlays) {
        suffixes.push_back(overlay_sprites_suffix);
        suffixes.push_back(swap_code_suffix);
    }
    // The colour RAM of the frames family is already in the list, and the two hires families
    // without ESCOS read none.
    if (family != view_family::frames && family != view_family::hires &&
        family != view_family::overlays) {
        suffixes.push_back(suffix_of(view, raw_part::color_ram));
    }
    if (view.conversion.unique_chars) {
        suffixes.push_back(char_map_suffix);
    }
    // The picture that the files were made from is no input, but no less worth keeping.
    std::vector<std::string> files = {view.picture};
    for (const std::string& suffix : suffixes) {
        files.push_back(view.picture + suffix);
    }
    return files;
}

c64_picture load_zarnit_files(const view_settings& view) {
    view_family family = family_of(view.conversion);
    // A frame number other than 0 makes sense only where there are two frames, so it is refused
    // before anything is loaded.
    check(view.frame == 0 || family == view_family::frames,
          "zarnit-view: -frame applies to -mci and -ass only");
    c64_picture picture;
    // These fields come straight from the options and are the same for all families. Both ESCOS
    // families share one loader, so the mode set here is what tells them apart in the result.
    picture.mode = view.conversion.mode;
    picture.interlace = view.conversion.interlace;
    picture.border = view.conversion.border_color;
    switch (family) {
        case view_family::hires:
        case view_family::overlays:
            load_hires_files(view, family == view_family::overlays, picture);
            break;
        case view_family::multicolor:
            load_multicolor_files(view, picture);
            break;
        case view_family::fli:
            load_fli_files(view, picture);
            break;
        case view_family::escos_hires:
        case view_family::escos_multicolor:
            load_escos_files(view, picture);
            break;
        case view_family::frames:
            load_frame_files(view, picture);
            break;
    }
    return picture;
}

}  // namespace zarnit
