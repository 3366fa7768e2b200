/*
 * Parses a PSID file from its bytes, throwing on the first thing it cannot accept. The checks run
 * in an order that later steps rely on: the length before any header word is read, the data offset
 * before the data is touched, and the load address before the size and init address that depend on
 * it.
 */
#include "formats/psid_file.h"

#include <cstring>

#include "common/error.h"
#include "common/printable.h"
#include "common/read_file.h"

namespace zarnit {
namespace {

// The header's fields, big-endian words at these offsets.
constexpr std::size_t version_at = 0x04;
constexpr std::size_t data_offset_at = 0x06;
constexpr std::size_t load_at = 0x08;
constexpr std::size_t init_at = 0x0a;
constexpr std::size_t play_at = 0x0c;
constexpr std::size_t songs_at = 0x0e;
constexpr std::size_t start_song_at = 0x10;
// The header's length in version 1, and in versions 2-4 (which add flags and SID addresses).
constexpr std::size_t header_v1 = 0x76;
constexpr std::size_t header_v2 = 0x7c;
constexpr int most_songs = 256;
constexpr int memory_size = 0x10000;

// Does no bounds check; the caller must know that `at + 1` lies within the file.
int word_at(const std::vector<std::uint8_t>& file, std::size_t at) {
    return file[at] << 8 | file[at + 1];
}

}  // namespace

psid_tune parse_psid(const std::vector<std::uint8_t>& file, const std::string& name) {
    std::string shown = printable(name);
    // RSID is tested first so that it gets its own message instead of the general one for foreign
    // files.
    if (file.size() >= 4 && std::memcmp(file.data(), "RSID", 4) == 0) {
        throw error(shown +
                    ": an RSID tune, which needs a machine of its own; only PSID tunes "
                    "play in a show");
    }
    if (file.size() < 4 || std::memcmp(file.data(), "PSID", 4) != 0) {
        throw error(shown + ": not a PSID tune (no \"PSID\" at its start)");
    }
    // The shorter header length is enough to make every word read below safe to fetch, the last
    // being at $10. For versions 2 to 4 the two data offset checks together ensure that the longer
    // header is present.
    if (file.size() < header_v1) {
        throw error(shown + ": the PSID header is truncated");
    }
    psid_tune tune;
    tune.version = word_at(file, version_at);
    if (tune.version < 1 || tune.version > 4) {
        throw error(shown + ": PSID version " + std::to_string(tune.version) +
                    " is unknown (1 to 4 are read)");
    }
    std::size_t header = tune.version == 1 ? header_v1 : header_v2;
    std::size_t data_offset = word_at(file, data_offset_at);
    if (data_offset < header) {
        throw error(shown + ": the PSID data offset " + std::to_string(data_offset) +
                    " lies inside the header");
    }
    if (data_offset > file.size()) {
        throw error(shown + ": the PSID data offset lies past the end of the file");
    }
    // A zero here means that the data begins with its own load address, low byte first unlike the
    // header's words. Those two bytes are not part of the tune, so `data` moves past them.
    tune.load_address = word_at(file, load_at);
    std::size_t data = data_offset;
    if (tune.load_address == 0) {
        // The subtraction cannot wrap, because the offset is already known not to exceed the file
        // size.
        if (file.size() - data < 2) {
            throw error(shown + ": the PSID data has no load address");
        }
        tune.load_address = file[data] | file[data + 1] << 8;
        data += 2;
    }
    if (data == file.size()) {
        throw error(shown + ": the PSID tune has no data");
    }
    // A tune may end exactly at the top of memory: loaded at $1000, it can have up to $F000 bytes.
    if (file.size() - data > static_cast<std::size_t>(memory_size - tune.load_address)) {
        throw error(shown + ": the PSID data runs past the end of memory");
    }
    tune.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(data), file.end());
    tune.init_address = word_at(file, init_at);
    // This must follow the resolving of the load address, or a tune with zeros in both fields
    // would keep init address 0.
    if (tune.init_address == 0) {
        tune.init_address = tune.load_address;
    }
    tune.play_address = word_at(file, play_at);
    if (tune.play_address == 0) {
        throw error(shown +
                    ": the tune has no play address (it sets up its own interrupt), "
                    "which a show cannot play");
    }
    tune.songs = word_at(file, songs_at);
    if (tune.songs < 1 || tune.songs > most_songs) {
        throw error(shown + ": the PSID header gives " + std::to_string(tune.songs) +
                    " songs (1 to 256 are allowed)");
    }
    tune.start_song = word_at(file, start_song_at);
    if (tune.start_song == 0) {
        tune.start_song = 1;
    }
    // Compared after 0 has become 1, so a header that gives no start song passes with any valid
    // song count.
    if (tune.start_song > tune.songs) {
        throw error(shown + ": the PSID start song " + std::to_string(tune.start_song) +
                    " is not one of its " + std::to_string(tune.songs) + " songs");
    }
    return tune;
}

psid_tune read_psid_file(const std::string& path) {
    // The extra byte distinguishes a file over the limit from one that just reaches it.
    std::vector<std::uint8_t> file = read_regular_file(path, psid_file_limit + 1);
    if (file.size() > psid_file_limit) {
        throw error(printable(path) + ": too large for a PSID tune");
    }
    return parse_psid(file, path);
}

}  // namespace zarnit
