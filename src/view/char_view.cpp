/*
 * Shows a character screen either from a display program or from separate glyph, code and colour
 * files. The name and content of the given path decide between the two, and both ways lead to the
 * same screen structure, which is rendered to colour indices and then turned into RGB. The list of
 * files read is made with the same test, so it agrees with what the rendering opens.
 */
#include "view/char_view.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "color/palette.h"
#include "common/error.h"
#include "common/read_file.h"
#include "formats/char_files.h"
#include "prg/char_display.h"
#include "view/char_renderer.h"
#include "view/program_files.h"
#include "view/view_picture.h"

namespace zarnit {
namespace {

// Stops with a message that names both the missing option and the label to look for in the other
// tool's output; otherwise the colour passes through unchanged.
int required_color(int color, const char* option, const char* printed) {
    check(color != no_color, std::string("zarnit-view: this character screen shows a shared "
                                         "colour: give the one that zarnit-fit printed as \"") +
                                 printed + "\" with " + option + " n");
    return color;
}

char_screen read_char_screen_files(const view_settings& view) {
    const conversion_options& conversion = view.conversion;
    // The files carry no mode of their own, so options that describe another kind of picture are
    // refused rather than ignored.
    check(!conversion.escos && !conversion.interlace && !conversion.sprite_overlays &&
              !conversion.unique_chars && conversion.mode != display_mode::fli &&
              conversion.custom_height == 0,
          "zarnit-view: -chars takes only -mc of the mode options");
    check(!view.ecm || conversion.mode == display_mode::hires,
          "zarnit-view: -ecm takes none of the mode options");
    // The check above leaves only hires as the mode beside ECM, so testing ECM first hides no
    // multicolor request.
    char_screen_kind kind = view.ecm ? char_screen_kind::ecm
                            : conversion.mode == display_mode::multicolor
                                ? char_screen_kind::multicolor
                                : char_screen_kind::hires;
    // Only the colours that the kind uses are demanded: one for hires, three for multicolor, four
    // for ECM. The others stay 0.
    std::array<int, 4> backgrounds{};
    backgrounds[0] = required_color(conversion.bg_color, "-bg", "background");
    if (kind != char_screen_kind::hires) {
        backgrounds[1] = required_color(view.d022_color, "-d022", "d022");
        backgrounds[2] = required_color(view.d023_color, "-d023", "d023");
    }
    if (kind == char_screen_kind::ecm) {
        backgrounds[3] = required_color(view.d024_color, "-d024", "d024");
    }
    return read_char_files(char_files_beside(view.picture), kind, backgrounds);
}

}  // namespace

bool names_char_program(const std::string& path) {
    std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    for (char& c : extension) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char may hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (extension != ".prg") {
        return false;
    }
    // Only a file of the program's size: any other name stays the prefix of zarnit's files,
    // as a picture may be called so. A bitmap mode's program of ours (crunched, it may have
    // the same size) goes to its own reader.
    std::error_code failure;
    // The order matters: the size is asked only of a regular file, and the error code is tested
    // last because the size query sets it too. Any failure means "not a program" instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, failure) ||
        std::filesystem::file_size(path, failure) != char_program_size || failure) {
        return false;
    }
    // When the other program reader does not claim the path, the size is enough. When it does, the
    // content decides, and reading one byte past the expected size lets a longer file be told from
    // a proper one.
    return !names_program_file(path) ||
           is_char_display_program(read_regular_file(path, char_program_size + 1));
}

rgb_image render_char_view(const view_settings& view) {
    int border = view.conversion.border_color;
    char_screen screen =
        names_char_program(view.picture)
            ? read_char_display_program(read_regular_file(view.picture, char_program_size + 1),
                                        view.picture, border)
            : read_char_screen_files(view);
    indexed_image shown = render_char_screen(screen);
    rgb_image out{shown.width(), shown.height(),
                  std::vector<rgb>(static_cast<std::size_t>(shown.width()) * shown.height())};
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // The renderer delivers palette indices, so the real colours enter only here.
            out.set(x, y, rgb_of_packed(palette[static_cast<std::size_t>(shown.at(x, y))]));
        }
    }
    // The border is added last, around the finished picture, and is passed as a colour index.
    return view.with_border ? add_border(out, border) : out;
}

std::vector<std::string> char_view_files(const view_settings& view) {
    if (names_char_program(view.picture)) {
        return {view.picture};
    }
    char_file_names names = char_files_beside(view.picture);
    return {names.glyphs, names.codes, names.colors};
}

}  // namespace zarnit
