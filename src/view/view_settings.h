#pragma once

#include <string>
#include <vector>

#include "common/conversion_options.h"

namespace zarnit {

/// What zarnit-view is asked to do: the conversion's own options, which tell how the data
/// files were made, plus the colours that zarnit printed and the form of the picture.
struct view_settings {
    conversion_options conversion;  ///< zarnit's options, with the same meaning
    int bg2_color = no_color;  ///< frame 2's background in the two-frame modes; -bg when absent
    int sprite_color_1 = 0;    ///< $d025, first shared colour of ESCOS multicolor sprites
    int sprite_color_2 = 1;    ///< $d026, second shared colour of ESCOS multicolor sprites
    /// -chars: a character screen of zarnit-fit (.chr, .scr, .col), hires or with -mc
    /// multicolor.
    bool characters = false;
    /// -ecm: the character screen is in extended background colour mode.
    bool ecm = false;
    /// $D022 and $D023 of a multicolor or ECM character screen, $D024 of an ECM one;
    /// no_color when absent.
    int d022_color = no_color;
    int d023_color = no_color;
    int d024_color = no_color;
    int frame = 0;              ///< two-frame modes: 1 or 2 renders one frame, 0 their average
    int show_picture = 1;       ///< a show of zarnit-show: the picture to render, from 1
    int scale = 1;              ///< integer enlargement of the written picture
    bool with_border = false;   ///< draw the border around the picture
    bool fli_bug_data = false;  ///< FLI: the data in the three leftmost columns, not the bug
    int picture_width = screen_width;  ///< width of the picture that zarnit was given
    std::string picture;               ///< the name that zarnit was given: prefix of its outputs
    std::string output;                ///< the PNG file to write
    std::vector<std::string> options_given;  ///< every option of the command line, in order
    bool version_asked = false;              ///< --version: print the version, check nothing else
    bool force_output = false;               ///< --force: write the PNG under a name without ".png"
};

}  // namespace zarnit
