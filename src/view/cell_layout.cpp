/*
 * Turns a picture's width and its number of stored entries into a grid of cells, and says which
 * entry each cell shows. The cell size comes first, since the columns depend on it; the rows
 * follow from the cell count. Without unique cells, cell n shows entry n; with them, the map file
 * supplies both the count and the entries. Whatever does not form a full rectangle within the size
 * limits ends in an error, so a returned layout can be walked by row and column.
 */
#include "view/cell_layout.h"

#include "common/error.h"
#include "view/data_files.h"

namespace zarnit {
namespace {

// Bound the picture, so that no file can ask for a huge one: far above the 1000 cells and
// 64000 pixels of a full screen.
constexpr std::size_t largest_cell_count = 65536;
constexpr long long largest_picture_pixels = 4LL * 1024 * 1024;

// The map holds one byte per cell, so it can name entries 0 to 255 only. Each value is checked
// here because the renderers use it as an index into the data without checking it again.
std::vector<int> cells_through_map(const std::string& map_path, std::size_t entries) {
    std::vector<std::uint8_t> map = load_data_file(map_path);
    count_entries(map_path, map);
    std::vector<int> entry_of_cell(map.begin(), map.end());
    for (std::size_t cell = 0; cell < entry_of_cell.size(); ++cell) {
        if (static_cast<std::size_t>(entry_of_cell[cell]) >= entries) {
            throw error(map_path + ": cell " + std::to_string(cell) + " shows entry " +
                        std::to_string(entry_of_cell[cell]) +
                        ", but the data files hold entries 0 to " + std::to_string(entries - 1));
        }
    }
    return entry_of_cell;
}

}  // namespace

int cell_width_of(const conversion_options& conversion) {
    return conversion.escos ? sprite_width : char_width;
}

int cell_height_of(const conversion_options& conversion) {
    if (conversion.custom_height != 0) {
        return conversion.custom_height;
    }
    return conversion.escos ? sprite_height : char_height;
}

cell_layout make_cell_layout(const view_settings& view, std::size_t entries,
                             const std::string& map_path) {
    const conversion_options& conversion = view.conversion;
    cell_layout layout;
    layout.cell_width = cell_width_of(conversion);
    layout.cell_height = cell_height_of(conversion);
    // With a width of 320 and halving, 160 pixels remain, which makes 20 columns of 8.
    int width = conversion.halve_width ? view.picture_width / 2 : view.picture_width;
    // Zero needs its own test: it divides evenly by any cell width, but would give no columns, and
    // the row calculation below divides by the columns.
    if (width == 0 || width % layout.cell_width != 0) {
        throw error("zarnit-view: a picture " + std::to_string(width) +
                    " pixels wide does not divide into cells " +
                    std::to_string(layout.cell_width) +
                    " pixels wide; give the width of the picture that zarnit was given with "
                    "-width n");
    }
    layout.columns = width / layout.cell_width;

    if (conversion.unique_chars) {
        layout.entry_of_cell = cells_through_map(map_path, entries);
    } else {
        layout.entry_of_cell.resize(entries);
        for (std::size_t entry = 0; entry < entries; ++entry) {
            layout.entry_of_cell[entry] = static_cast<int>(entry);
        }
    }
    std::size_t cells = layout.entry_of_cell.size();
    if (cells > largest_cell_count) {
        throw error("zarnit-view: " + std::to_string(cells) + " cells; zarnit-view shows at most " +
                    std::to_string(largest_cell_count) + " cells (" +
                    std::to_string(largest_picture_pixels) + " pixels)");
    }
    // In 40 columns, 1000 cells make 25 rows, while 1001 would leave a last row with a single
    // cell.
    if (cells % static_cast<std::size_t>(layout.columns) != 0) {
        throw error("zarnit-view: " + std::to_string(cells) + " cells do not fill rows of " +
                    std::to_string(layout.columns) +
                    " cells; give the width of the picture that zarnit was given with -width n");
    }
    layout.rows = static_cast<int>(cells / static_cast<std::size_t>(layout.columns));
    // The cell limit alone does not bound the pixels. 65536 cells of 8 x 8 reach exactly the
    // 4194304 allowed, but with blocks of 24 x 21 the limit is passed after 8322 cells.
    if (static_cast<long long>(layout.width()) * layout.height() > largest_picture_pixels) {
        throw error("zarnit-view: " + std::to_string(layout.width()) + " x " +
                    std::to_string(layout.height()) + " pixels; zarnit-view shows at most " +
                    std::to_string(largest_picture_pixels) + " pixels");
    }
    return layout;
}

}  // namespace zarnit
