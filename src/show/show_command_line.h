// zarnit-show's command line.
#pragma once

#include <string>
#include <vector>

#include "modes/mode_table.h"

namespace zarnit {

/// A picture of the show and the mode it is fitted in.
struct show_input {
    std::string path;
    fit_mode mode = fit_mode::hires;
};

/// What zarnit-show is asked to do.
struct show_options {
    std::vector<show_input> pictures;
    std::string output_path;
    bool disk = false;  ///< the output is a .d64 disk image, which may hold several shows
    int seconds = 5;
    std::string music_path;  ///< --music: a PSID tune; empty for none
    int song = 0;            ///< --song: the tune's song, 1-based; 0 for its start song
    bool show_help = false;
    bool show_version = false;
};

/// Parses the arguments after the program name; a bad command line throws its message. A
/// mode option (-h or -mc) chooses the mode of the pictures after it.
show_options parse_show_options(int argc, const char* const* argv);

/// The usage text printed by --help.
std::string show_usage();

}  // namespace zarnit
