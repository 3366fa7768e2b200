/*
 * Reads a PSID tune, settles which of its songs to play and hands it on in the form the show
 * program takes.
 */
#include "show/show_music.h"

#include "common/error.h"
#include "common/printable.h"
#include "formats/psid_file.h"

namespace zarnit {

show_music show_music_of(const std::string& path, int song) {
    psid_tune tune = read_psid_file(path);
    int chosen = song == 0 ? tune.start_song : song;
    if (chosen > tune.songs) {
        throw error(printable(path) + ": the tune has " + std::to_string(tune.songs) +
                    " songs, not song " + std::to_string(chosen));
    }
    // Songs count from 1 up to here but from 0 in the result: song 3 is stored as 2.
    show_music music{tune.load_address, std::move(tune.bytes), tune.init_address, tune.play_address,
                     chosen - 1};
    check_show_music(music, path);
    return music;
}

}  // namespace zarnit
