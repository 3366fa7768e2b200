#include "view/char_view.h"

#include "color/palette.h"
#include "common/error.h"
#include "formats/char_files.h"
#include "view/char_renderer.h"

namespace zarnit {
namespace {

int required_color(int color, const char* option, const char* printed) {
    check(color != no_color, std::string("zarnit-view: this character screen shows a shared "
                                         "colour: give the one that zarnit-fit printed as \"") +
                                 printed + "\" with " + option + " n");
    return color;
}

}  // namespace

rgb_image render_char_view(const view_settings& view) {
    const conversion_options& conversion = view.conversion;
    check(!conversion.escos && !conversion.interlace && !conversion.sprite_overlays &&
              !conversion.unique_chars && conversion.mode != display_mode::fli &&
              conversion.custom_height == 0,
          "zarnit-view: -chars takes only -mc of the mode options");
    char_screen_kind kind = conversion.mode == display_mode::multicolor
                                ? char_screen_kind::multicolor
                                : char_screen_kind::hires;
    std::array<int, 4> backgrounds{};
    backgrounds[0] = required_color(conversion.bg_color, "-bg", "background");
    if (kind == char_screen_kind::multicolor) {
        backgrounds[1] = required_color(view.d022_color, "-d022", "d022");
        backgrounds[2] = required_color(view.d023_color, "-d023", "d023");
    }
    char_screen screen = read_char_files(char_files_beside(view.picture), kind, backgrounds);
    indexed_image shown = render_char_screen(screen);
    rgb_image out{shown.width(), shown.height(),
                  std::vector<rgb>(static_cast<std::size_t>(shown.width()) * shown.height())};
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            out.set(x, y, rgb_of_packed(palette[static_cast<std::size_t>(shown.at(x, y))]));
        }
    }
    return out;
}

std::vector<std::string> char_view_files(const view_settings& view) {
    char_file_names names = char_files_beside(view.picture);
    return {names.glyphs, names.codes, names.colors};
}

}  // namespace zarnit
