#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "common/c64.h"

namespace zarnit {

/// A set of colour indices 0-15. Listing runs by descending index: every positional
/// tie-break of the converter (background choice, shared sprite colours, which colour takes
/// which nibble or bit pair) depends on that order.
class colorset {
public:
    colorset() = default;
    static colorset all() { return colorset(0xFFFF); }

    void add(int color) { m_mask |= bit(color); }
    void remove(int color) { m_mask &= static_cast<std::uint16_t>(~bit(color)); }
    bool contains(int color) const { return (m_mask & bit(color)) != 0; }
    int count() const { return std::popcount(m_mask); }
    bool empty() const { return m_mask == 0; }
    colorset intersected_with(colorset other) const { return colorset(m_mask & other.m_mask); }
    /// The members, highest index first.
    std::vector<int> listing() const {
        std::vector<int> colors;
        for (int color = palette_size - 1; color >= 0; --color) {
            if (contains(color)) {
                colors.push_back(color);
            }
        }
        return colors;
    }
    std::uint16_t mask() const { return m_mask; }
    friend bool operator==(colorset, colorset) = default;

private:
    explicit colorset(unsigned mask) : m_mask(static_cast<std::uint16_t>(mask)) {}
    static std::uint16_t bit(int color) { return static_cast<std::uint16_t>(1u << color); }

    std::uint16_t m_mask = 0;
};

/// The set of colours that occur among the pixels; no_color (255) is never counted.
template <typename Pixels>
colorset get_colors(const Pixels& pixels) {
    colorset colors;
    for (int pixel : pixels) {
        if (pixel != no_color) {
            colors.add(pixel);
        }
    }
    return colors;
}

}  // namespace zarnit
