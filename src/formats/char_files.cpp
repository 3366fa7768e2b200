/*
 * Converts a character screen to and from three raw files without headers, so their sizes are the
 * main means of telling a wrong file. Writing flattens each part of the screen on its own. Reading
 * loads the glyphs first, because each screen code is then checked against the number of glyphs
 * found, and throws at the first file that does not fit.
 */
#include "formats/char_files.h"

#include <algorithm>

#include "common/error.h"
#include "common/read_file.h"

namespace zarnit {
namespace {

// In ECM only the low six bits of a screen code choose the glyph.
int glyph_of_code(int code, char_screen_kind kind) {
    return kind == char_screen_kind::ecm ? code & 0x3f : code;
}

// Requests one byte beyond the wanted size, so that a longer file differs from an exact one. Its
// full length is then not known, which is why the message says "more" instead of a number.
std::vector<std::uint8_t> read_exact(const std::string& path, std::size_t size) {
    std::vector<std::uint8_t> bytes = read_regular_file(path, size + 1);
    if (bytes.size() != size) {
        throw error(path + ": expected " + std::to_string(size) + " bytes, found " +
                    (bytes.size() > size ? "more" : std::to_string(bytes.size())));
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> glyph_file_bytes(const char_screen& screen) {
    std::vector<std::uint8_t> bytes;
    for (const auto& glyph : screen.glyphs) {
        bytes.insert(bytes.end(), glyph.begin(), glyph.end());
    }
    return bytes;
}

std::vector<std::uint8_t> screen_file_bytes(const char_screen& screen) {
    return {screen.codes.begin(), screen.codes.end()};
}

std::vector<std::uint8_t> color_file_bytes(const char_screen& screen) {
    std::vector<std::uint8_t> bytes(screen.colors.begin(), screen.colors.end());
    for (std::uint8_t& b : bytes) {
        b &= 15;
    }
    return bytes;
}

// A dot counts only after the last slash, so the one in "a.b/pic" is no extension. Case is ignored
// in the comparison but kept in the base: "out/Pic.SCR" gives "out/Pic.chr". Other extensions
// stay, so "pic.v2" gives "pic.v2.chr".
char_file_names char_files_beside(const std::string& path) {
    std::string base = path;
    std::size_t dot = base.find_last_of('.');
    std::size_t slash = base.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string extension = base.substr(dot);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".chr" || extension == ".scr" || extension == ".col") {
            base.erase(dot);
        }
    }
    return {base + ".chr", base + ".scr", base + ".col"};
}

char_screen read_char_files(const char_file_names& names, char_screen_kind kind,
                            const std::array<int, 4>& backgrounds) {
    char_screen screen;
    screen.kind = kind;
    screen.backgrounds = backgrounds;
    std::vector<std::uint8_t> glyphs =
        read_regular_file(names.glyphs, most_glyphs * glyph_bytes + 1);
    // An empty file needs its own test, since 0 is also a multiple of the glyph size.
    if (glyphs.empty() || glyphs.size() % glyph_bytes != 0 ||
        glyphs.size() > most_glyphs * glyph_bytes) {
        throw error(
            names.glyphs + ": expected 1 to 256 glyphs of 8 bytes, found " +
            (glyphs.size() > most_glyphs * glyph_bytes ? "more" : std::to_string(glyphs.size())) +
            " bytes");
    }
    for (std::size_t at = 0; at < glyphs.size(); at += glyph_bytes) {
        std::array<std::uint8_t, glyph_bytes> glyph{};
        std::copy_n(glyphs.begin() + static_cast<std::ptrdiff_t>(at), glyph_bytes, glyph.begin());
        screen.glyphs.push_back(glyph);
    }
    std::vector<std::uint8_t> codes = read_exact(names.codes, screen_cells);
    std::vector<std::uint8_t> colors = read_exact(names.colors, screen_cells);
    for (int cell = 0; cell < screen_cells; ++cell) {
        // The masked value serves only this check. In ECM code 0x41 shows glyph 1, yet 0x41 is
        // what gets stored, because its top two bits select the background colour.
        int glyph = glyph_of_code(codes[static_cast<std::size_t>(cell)], kind);
        if (glyph >= static_cast<int>(screen.glyphs.size())) {
            throw error(names.codes + ": cell " + std::to_string(cell) + " shows glyph " +
                        std::to_string(glyph) + ", but the glyph file holds " +
                        std::to_string(screen.glyphs.size()));
        }
        screen.codes[static_cast<std::size_t>(cell)] = codes[static_cast<std::size_t>(cell)];
        // The colour RAM holds four bits: the high nibble of a byte is not shown.
        screen.colors[static_cast<std::size_t>(cell)] = colors[static_cast<std::size_t>(cell)] & 15;
    }
    return screen;
}

}  // namespace zarnit
