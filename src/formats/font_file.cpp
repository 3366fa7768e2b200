/*
 * Reads a font file whole, accepts it by its size alone and copies 256 glyphs out of it.
 */
#include "formats/font_file.h"

#include <algorithm>

#include "common/error.h"
#include "common/read_file.h"

namespace zarnit {

font_glyphs read_font_file(const std::string& path, font_half half) {
    // Asking for one byte beyond the largest valid size makes a longer file detectable; its full
    // length stays unknown, hence "more" in the message.
    std::vector<std::uint8_t> bytes = read_regular_file(path, font_rom_bytes + 1);
    if (bytes.size() != font_rom_bytes && bytes.size() != font_set_bytes) {
        throw error(path + ": expected a character ROM image of 4096 bytes or 256 glyphs of " +
                    "2048 bytes, found " +
                    (bytes.size() > font_rom_bytes ? "more" : std::to_string(bytes.size())) +
                    " bytes");
    }
    // Only a ROM image has a second half, so `half` is ignored for a 2048-byte set. Glyph 255 of
    // the lower half starts at 2048 + 255 * 8 = 4088.
    std::size_t start =
        bytes.size() == font_rom_bytes && half == font_half::lower ? font_set_bytes : 0;
    std::vector<std::array<std::uint8_t, glyph_bytes>> glyphs(most_glyphs);
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start + g * glyph_bytes),
                    glyph_bytes, glyphs[g].begin());
    }
    return glyphs;
}

}  // namespace zarnit
