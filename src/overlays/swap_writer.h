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
/// hardware sprite shows is made, at the earliest, after the VIC-II has used the register for
/// the sprite it showed before, and which the routine before it has left at the latest; a set
/// whose sprites cannot all be set up, at the latest, before the VIC-II needs their registers
/// fails with "Too many sprites".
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
    /// One register store of a routine, with the moments (swap_timing.h) between which the
    /// VIC-II lets it change only what it should.
    struct pending_store {
        std::string text;  ///< the load (possibly a comment) and the store
        int cycles = 0;    ///< processor cycles from the routine's start to this store
        int after = 0;     ///< the earliest moment it may be made at; none when no_moment
        int before = 0;    ///< the latest moment it may be made at; none when no_moment
    };
    /// The window of a store into hardware sprite i's registers.
    struct store_window {
        int after;
        int before;
    };

    store_window pointer_window(int i) const;
    store_window pixel_window(int i, const sprite& shown, bool occupied) const;
    store_window y_window(const sprite& shown, bool occupied) const;
    void add_store(std::vector<pending_store>& stores, int value, const std::string& store,
                   store_window window);
    int routine_line(const std::vector<pending_store>& stores) const;
    void check_deadlines(const std::vector<pending_store>& stores, int label, int resumed) const;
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
    /// ... the raster line of its last row that shows a pixel, -1 when none does, and its X
    /// position.
    std::array<int, hardware_sprites> m_used_until{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int, hardware_sprites> m_shown_x{};
    /// For each hardware sprite, the raster line of the first row of what the routine being
    /// built sets it to show; -1 when it shows nothing.
    std::array<int, hardware_sprites> m_new_from{-1, -1, -1, -1, -1, -1, -1, -1};
    /// The raster line in which the previous routine acknowledges its interrupt at the latest,
    /// and the moment it has returned from it at the latest.
    int m_previous_end_line = 0;
    int m_previous_resumed = 0;
};

}  // namespace zarnit::Spriteoverlays
