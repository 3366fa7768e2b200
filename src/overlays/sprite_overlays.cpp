/*
 * Turns a picture's problem cells into sprite shapes and the code that swaps them. After the
 * picture is checked, a greedy search places one sprite per pass and hands the cells it leaves to
 * the next. The list is then sorted by row, and its order fixes the sprite numbers that the
 * multiplexer and the shape data share. Pixels are marked only once the search is over, since
 * every sprite is cut from the unmarked picture.
 */
#include "overlays/sprite_overlays.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "common/c64.h"
#include "common/error.h"
#include "overlays/problem_char.h"
#include "overlays/sprite.h"
#include "overlays/sprite_multiplexer.h"
#include "overlays/sprite_options.h"

namespace zarnit::Spriteoverlays {
namespace {

void check_picture(const indexed_image& image, int cell_width, int cell_height) {
    if (cell_width != char_width || cell_height != char_height) {
        throw error("sprite overlays (-s) work on 8 x 8 cells, not " + std::to_string(cell_width) +
                    " x " + std::to_string(cell_height));
    }
    if (image.width() > screen_width || image.height() > screen_height) {
        throw error("sprite overlays (-s) need a picture of at most 320 x 200 pixels, not " +
                    std::to_string(image.width()) + " x " + std::to_string(image.height()));
    }
    // The search indexes its marks by colour, so a value outside the palette has no place there.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.at(x, y) >= palette_size) {
                throw error("sprite overlays need a quantised picture");
            }
        }
    }
}

// One sprite per pass, each chosen for the problem cells the ones before it left, newest
// first.
std::vector<sprite> find_sprites(const indexed_image& image) {
    // The queue starts with one list even if that list is empty, so at least one sprite is made,
    // which the multiplexer's constructor demands.
    std::deque<problem_list> work_queue{find_initial_problem_chars(image, char_width, char_height)};
    std::vector<sprite> sprites;
    while (!work_queue.empty()) {
        problem_list cells = std::move(work_queue.front());
        work_queue.pop_front();
        search_result found = handle_problem_chars(cells);
        for (problem_list& left : found.left_over) {
            work_queue.push_back(std::move(left));
        }
        // Tested before the insertion: 255 sprites take numbers 0 to 254, and 255 stays free as
        // the mark of an unused slot.
        if (static_cast<int>(sprites.size()) == max_sprites) {
            throw error("sprite overlays need more than 255 sprites");
        }
        sprite made(found.best.x, found.best.y, found.best.color);
        made.init_from(image);
        sprites.insert(sprites.begin(), made);
    }
    // Stable: of two sprites on the same row the one made later stays first.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const sprite& a, const sprite& b) { return a.y() - b.y() < 0; });
    return sprites;
}

void remove_from_image(indexed_image& image, const sprite& shown) {
    shown.remove_from(image);
}

// Sprite n starts at byte 64 n, so sprite 3 begins at 192.
std::vector<std::uint8_t> dump_sprites(const std::vector<sprite>& sprites) {
    std::vector<std::uint8_t> data;
    data.reserve(sprites.size() * sprite_block_size);
    for (const sprite& shape : sprites) {
        shape.dump(data);
    }
    return data;
}

}  // namespace

overlay_result handle_sprite_overlays(indexed_image& image, bool debug, int cell_width,
                                      int cell_height, const report_sink& sink) {
    check_picture(image, cell_width, cell_height);
    std::vector<sprite> sprites = find_sprites(image);
    for (const sprite& shown : sprites) {
        remove_from_image(image, shown);
    }
    overlay_result result;
    // Keeps references to the swap code and the list, so neither may move while it works.
    sprite_multiplexer multiplexer(result.swap_code, sprites, debug, sink);
    for (sprite& arriving : sprites) {
        // The multiplexer counts the sprite numbers itself, so each sprite is handed over once, in
        // list order.
        multiplexer.handle(arriving);
    }
    // With eight sprites or fewer no slot ever runs out, and this call writes the only routine.
    multiplexer.finish();
    // Made only now: the swap routines may have pulled sprites up.
    result.sprite_data = dump_sprites(sprites);
    result.sprite_count = static_cast<int>(sprites.size());
    return result;
}

void check_display_program_sprites(int sprite_count) {
    // 64 blocks of 64 bytes fill the 4096 bytes below the screen matrix exactly.
    if (sprite_count > display_program_max_sprites) {
        throw error(
            "the display program (-p) holds at most 64 overlay sprites, this picture "
            "needs " +
            std::to_string(sprite_count));
    }
}

}  // namespace zarnit::Spriteoverlays
