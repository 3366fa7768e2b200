#include "overlays/sprite_multiplexer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/error.h"

namespace zarnit::Spriteoverlays {
namespace {

sprite full_height(int x, int y) {
    sprite shape(x, y, 1);
    shape.pixels[24 * 20] = 1;
    return shape;
}

sprite top_row_only(int x, int y) {
    sprite shape(x, y, 1);
    shape.pixels[0] = 1;
    return shape;
}

// Seven full-height sprites on row 0, then `eighth` and `ninth`.
std::vector<sprite> nine_sprites(const sprite& eighth, const sprite& ninth) {
    std::vector<sprite> sprites;
    for (int k = 0; k < 7; ++k) {
        sprites.push_back(full_height(30 * k, 0));
    }
    sprites.push_back(eighth);
    sprites.push_back(ninth);
    return sprites;
}

struct run_outcome {
    std::string out;
    std::string swap;
    sprite_slots slots{};
};

run_outcome multiplex(std::vector<sprite>& sprites, bool debug) {
    run_outcome outcome;
    sprite_multiplexer multiplexer(outcome.swap, sprites, debug,
                                   [&](const std::string& line) { outcome.out += line; });
    for (const sprite& arriving : sprites) {
        multiplexer.handle(arriving);
    }
    multiplexer.finish();
    outcome.slots = multiplexer.slot_table();
    return outcome;
}

TEST(SpriteMultiplexer, EightSpritesShareOneRoutine) {
    std::vector<sprite> sprites = nine_sprites(full_height(210, 5), full_height(0, 0));
    sprites.pop_back();
    run_outcome outcome = multiplex(sprites, false);
    EXPECT_EQ(outcome.slots, (sprite_slots{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(outcome.out, "");
    EXPECT_THAT(outcome.swap, testing::StartsWith("swap_24:\n"));
    EXPECT_THAT(outcome.swap, testing::EndsWith("    lda #<swap_24\n    sta $314\n"
                                                "    lda #>swap_24\n    sta $315\n"
                                                "    jmp return\n\n"));
    EXPECT_EQ(outcome.swap.find("swap_", 1), outcome.swap.find("swap_24\n"));
}

TEST(SpriteMultiplexer, SwapsOutEverySpriteThatEndsAboveTheNewLine) {
    // The ninth sprite (row 30, line 28) frees the seven sprites that end on row 20; the
    // eighth ends on row 30 and stays.
    std::vector<sprite> sprites = nine_sprites(full_height(210, 10), full_height(5, 30));
    run_outcome outcome = multiplex(sprites, true);
    EXPECT_EQ(outcome.slots,
              (sprite_slots{8, no_color, no_color, no_color, no_color, no_color, no_color, 7}));
    std::string expected_out;
    for (int k = 0; k < 7; ++k) {
        expected_out +=
            "swap in sprite x: " + std::to_string(30 * k) + " y: 0 color: 1 height: 21\n";
    }
    expected_out += "swap in sprite x: 210 y: 10 color: 1 height: 21\n";
    expected_out += "swap in sprite x: 5 y: 30 color: 1 height: 21\n";
    for (int k = 0; k < 7; ++k) {
        expected_out += "swap out sprite x: " + std::to_string(30 * k) + " y: 0\n";
    }
    EXPECT_EQ(outcome.out, expected_out);
    // The second routine runs on raster line 71, that of the last row (row 20) of the
    // sprites it replaces, and points hardware sprite 0 at sprite 8.
    std::size_t second = outcome.swap.find("swap_71:\n");
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(outcome.swap.find("    lda #8\n    sta sprite_ptrs + 0\n", second),
              std::string::npos);
}

TEST(SpriteMultiplexer, SwapOutSeesSpritesAfterTheirPullUp) {
    // The eighth sprite uses only its top row (row 10); pulled up it ends on row 10, above
    // line 28, so it is freed with the others.
    std::vector<sprite> sprites = nine_sprites(top_row_only(210, 10), full_height(5, 30));
    run_outcome outcome = multiplex(sprites, false);
    EXPECT_EQ(outcome.slots, (sprite_slots{8, no_color, no_color, no_color, no_color, no_color,
                                           no_color, no_color}));
    EXPECT_EQ(sprites[7].y(), -10);
}

TEST(SpriteMultiplexer, WhenNoneEndsTwoRowsAboveFreesThoseThatEndAboveTheArrivingSprite) {
    // The ninth sprite (row 22, line 20) finds no sprite that ends above line 20; the seven
    // that end on row 20 end above its first row, and the routine sets it up in time.
    std::vector<sprite> sprites = nine_sprites(full_height(210, 10), full_height(5, 22));
    run_outcome outcome = multiplex(sprites, false);
    EXPECT_EQ(outcome.slots,
              (sprite_slots{8, no_color, no_color, no_color, no_color, no_color, no_color, 7}));
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.swap.find("    lda #8\n    sta sprite_ptrs + 0\n"), std::string::npos);
}

TEST(SpriteMultiplexer, FailsWhenNoHardwareSpriteEndsAboveTheArrivingSprite) {
    // Every sprite ends on row 20 or below; the ninth starts on row 20.
    std::vector<sprite> sprites = nine_sprites(full_height(210, 0), full_height(5, 20));
    std::string printed;
    std::string swap_code;
    sprite_multiplexer multiplexer(swap_code, sprites, false,
                                   [&](const std::string& line) { printed += line; });
    for (int k = 0; k < 8; ++k) {
        multiplexer.handle(sprites[k]);
    }
    EXPECT_THAT([&] { multiplexer.handle(sprites[8]); },
                testing::ThrowsMessage<error>(testing::StrEq("Too many sprites")));
    EXPECT_EQ(printed, "\nFailed: Too many sprites at line 18\n");
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
