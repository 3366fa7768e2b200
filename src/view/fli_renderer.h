#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/indexed_image.h"
#include "view/cell_layout.h"

namespace zarnit {

/// The size of the FLI screen RAM file for `row_pairs` pixel rows: eight screens, screen r
/// holding the rows r, r + 8, r + 16 ..., each screen padded with zeros to 1024 bytes.
std::size_t fli_screen_ram_size(std::size_t row_pairs);

/// The offset in the FLI screen RAM file of the screen byte of pixel row `row_pair` (entry
/// times cell height plus the row in the cell), among `row_pairs` rows.
std::size_t fli_screen_offset(std::size_t row_pair, std::size_t row_pairs);

/// What the three leftmost character columns of an FLI picture show.
enum class fli_bug_area {
    light_grey,  ///< as the machine shows them: screen RAM colours read as $FF, light grey
    data,        ///< the colours that the data files hold there
};

/// The picture that FLI cells show: multicolor cells in which every pixel row takes its
/// screen byte from its own screen RAM, the colour RAM byte is the cell's, and the background
/// is the picture's.
indexed_image render_fli(const cell_layout& layout, const std::vector<std::uint8_t>& bitmap,
                         const std::vector<std::uint8_t>& screens,
                         const std::vector<std::uint8_t>& color_ram, int background,
                         fli_bug_area bug_area);

}  // namespace zarnit
