// The tune of a show.
#pragma once

#include <string>

#include "prg/show_program.h"

namespace zarnit {

/// The tune of the PSID file `path` as the show plays it: song `song` (1-based; 0 for the
/// tune's start song). A bad file, a song the tune lacks and a tune whose memory collides
/// with the show's end with a message naming the file.
show_music show_music_of(const std::string& path, int song);

}  // namespace zarnit
