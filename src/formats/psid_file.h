// PSID tunes (.sid): the header of versions 1 to 4 and the tune's bytes in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarnit {

/// A PSID tune as the machine holds it.
struct psid_tune {
    int version = 0;
    int load_address = 0;  ///< from the header, or the data's first two bytes when it is 0
    std::vector<std::uint8_t> bytes;  ///< from load_address on
    int init_address = 0;             ///< the load address when the header gives 0
    int play_address = 0;             ///< called once a frame; never 0 here
    int songs = 0;                    ///< 1-256
    int start_song = 0;               ///< 1-based, as the header gives it (0 reads as 1)
};

/// The largest .sid file read: a header and the whole memory.
inline constexpr std::size_t psid_file_limit = 0x7c + 0x10000;

/// The tune in the bytes of a .sid file. RSID tunes (which need a machine of their own),
/// tunes without a play address (which set up their own interrupt), a damaged, truncated or
/// foreign header and data that would not fit in memory end with a one-line message that
/// names `name`.
psid_tune parse_psid(const std::vector<std::uint8_t>& file, const std::string& name);

/// The tune in the file `path`, read and parsed (see parse_psid).
psid_tune read_psid_file(const std::string& path);

}  // namespace zarnit
