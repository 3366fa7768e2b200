#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/report.h"
#include "overlays/sprite.h"
#include "overlays/swap_timing.h"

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
///
/// Each routine runs at the first raster line from which every store that changes what a
/// hardware sprite shows lands after the last row of the sprite it showed before, and after
/// the routine before it has ended; a set whose sprites cannot all be set up before their
/// first rows from there fails with "Too many sprites".
class swap_writer {
public:
    /// Appends the routines to `out`; the failure line goes to `sink`.
    explicit swap_writer(std::string& out, report_sink sink = silent_report())
        : m_out(out), m_sink(std::move(sink)) {}

    /// Writes the routine of `state`, which the sprite that opens the next set (at row
    /// line + 2) replaces; pulls the state's sprites up as far as the previous set allows.
    void dump_state(int line, const sprite_state& state, const sprite_slots& slot_table);
    /// Ends a routine by arming the routine `label` at raster line `label`.
    void fprint_return(int label);
    int first_label() const { return m_first_label; }

private:
    /// One register store of a routine, with what it waits for and what waits for it.
    struct pending_store {
        std::string text;    ///< the load (possibly a comment) and the store
        int cycles = 0;      ///< processor cycles from the routine's start to this store
        unsigned slots = 0;  ///< bit i: changes what hardware sprite i shows
        int deadline = 0;    ///< last raster line it may land in; none when negative
    };

    std::vector<pending_store> register_stores(const sprite_state& state,
                                               const sprite_slots& slot_table);
    void add_store(std::vector<pending_store>& stores, int value, const std::string& store,
                   unsigned slots, int deadline);
    int routine_line(const std::vector<pending_store>& stores) const;
    void check_deadlines(const std::vector<pending_store>& stores, int label) const;
    void remember_shown(const sprite_state& state, const sprite_slots& slot_table);
    sprites_on_line shown_sprites() const;

    std::string& m_out;
    report_sink m_sink;
    int m_previous_line = -25;
    bool m_first_routine = true;
    int m_first_label = 0;
    std::array<int, hardware_sprites> m_x_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_y_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_color_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_pointer_cache{-1, -1, -1, -1, -1, -1, -1, -1};
    int m_d010_cache = -1;
    int m_last_loaded = -1;
    int m_routine_cycles = 0;  ///< cycles of the routine being built
    /// For each hardware sprite, the raster line of the last row of what the previous routine
    /// set it to show; -1 when it shows nothing.
    std::array<int, hardware_sprites> m_shown_from{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_shown_until{-1, -1, -1, -1, -1, -1, -1, -1};
    /// For each hardware sprite, the raster line of the first row of what the routine being
    /// built sets it to show; -1 when it shows nothing.
    std::array<int, hardware_sprites> m_new_from{-1, -1, -1, -1, -1, -1, -1, -1};
    int m_previous_label = 0;
    int m_previous_cycles = 0;  ///< the previous routine's cycles, its closing block included
};

}  // namespace zarnit::Spriteoverlays
