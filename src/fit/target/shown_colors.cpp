/*
 * Produces the sixteen colours that fitting compares against, from a packed table chosen by
 * palette. The colours are unpacked first, then darkened if the mode alternates them with black,
 * and can finally be converted to CIELAB. Index order is kept throughout, so an entry's position
 * remains its palette index.
 */
#include "fit/target/shown_colors.h"

#include <cstdint>

#include "color/light_mix.h"
#include "color/palette.h"

namespace zarnit {
namespace {

display_colors unpacked(const std::array<std::uint32_t, 16>& packed) {
    display_colors colors;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i] = rgb_of_packed(packed[i]);
    }
    return colors;
}

// A palette measured from a PAL machine on a calibrated display, 2017.
constexpr std::array<std::uint32_t, 16> colodore = {
    0x000000, 0xFFFFFF, 0x813338, 0x75CEC8, 0x8E3C97, 0x56AC4D, 0x2E2C9B, 0xEDF171,
    0x8E5029, 0x553800, 0xC46C71, 0x4A4A4A, 0x7B7B7B, 0xA9FF9F, 0x706DEB, 0xB2B2B2,
};

// The brighter, more saturated palette that many pixel artists draw with.
constexpr std::array<std::uint32_t, 16> community = {
    0x000000, 0xFFFFFF, 0xAF2A29, 0x62D8CC, 0xB03FB6, 0x4AC64A, 0x3739C4, 0xE4ED4E,
    0xB6591C, 0x683808, 0xEA746C, 0x4D4D4D, 0x848484, 0xA6FA9E, 0x707CE6, 0xB6B5B5,
};

}  // namespace

display_colors display_palette_colors(display_palette palette) {
    switch (palette) {
        case display_palette::colodore:
            return unpacked(colodore);
        case display_palette::community:
            return unpacked(community);
        case display_palette::zarnit:
            break;
    }
    // Reached by the palette that leaves the switch with a break; it uses the program's own table
    // instead of a local one.
    return unpacked(zarnit::palette);
}

display_colors shown_colors(fit_mode mode, display_palette palette) {
    display_colors colors = display_palette_colors(palette);
    if (mode == fit_mode::asslace) {
        // The checkerboard sprites are black (colour 0).
        rgb black = colors[0];
        // The loop overwrites the entries in place, entry 0 included, so black has to be a copy
        // taken beforehand and not a reference into the array.
        for (rgb& c : colors) {
            c = mix_in_linear_light(c, black);
        }
    }
    return colors;
}

std::array<lab, 16> lab_of(const display_colors& colors) {
    std::array<lab, 16> out;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        out[i] = rgb_to_lab(colors[i]);
    }
    return out;
}

}  // namespace zarnit
