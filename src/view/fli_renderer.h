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

/// What an FLI picture shows where the display program cannot show its data.
enum class fli_bug_area {
    /// as the machine shows it with zarnit's display program: in the three leftmost columns
    /// of every pixel row but the first, screen RAM colours read as $FF (light grey) and
    /// colour RAM colours as black; rows below 196 take the screen RAM bytes of row 196
    machine,
    data,  ///< the colours that the data files hold, everywhere
};

/// The picture that FLI cells show: multicolor cells in which every pixel row takes its
/// screen byte from its own screen RAM, the colour RAM byte is the cell's, and the background
/// is the picture's.
indexed_image render_fli(const cell_layout& layout, const std::vector<std::uint8_t>& bitmap,
                         const std::vector<std::uint8_t>& screens,
                         const std::vector<std::uint8_t>& color_ram, int background,
                         fli_bug_area bug_area);

}  // namespace zarnit
