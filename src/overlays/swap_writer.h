#pragma once

#include <array>
#include <string>

#include "overlays/sprite.h"

namespace zarnit::Spriteoverlays {

/// The VIC-II has eight hardware sprites.
inline constexpr int hardware_sprites = 8;
/// For each hardware sprite, the number of the overlay sprite it shows, or no_color when it
/// is free.
using sprite_slots = std::array<int, hardware_sprites>;
/// The overlay sprite each hardware sprite shows; free ones carry sprite number 0.
using sprite_state = std::array<sprite*, hardware_sprites>;

/// Writes the raster-interrupt routines of "-swap.a": one routine per set of displayed
/// sprites, each arming the next and the last arming the first. Register caches run through
/// the whole file, so a routine writes only what the routines before it left different.
class swap_writer {
public:
    /// Appends the routines to `out`.
    explicit swap_writer(std::string& out) : m_out(out) {}

    /// Writes the routine of `state`, which the sprite that opens the next set (at row
    /// line + 2) replaces; pulls the state's sprites up as far as the previous set allows.
    void dump_state(int line, const sprite_state& state, const sprite_slots& slot_table);
    /// Ends a routine by arming the routine `label` at raster line `label`.
    void fprint_return(int label);
    int first_label() const { return m_first_label; }

private:
    void lda(int value);

    std::string& m_out;
    int m_previous_line = -25;
    bool m_first_routine = true;
    int m_first_label = 0;
    std::array<int, hardware_sprites> m_x_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_y_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_color_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_pointer_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    int m_d010_cache = -1;
    int m_last_loaded = -1;
};

}  // namespace zarnit::Spriteoverlays
