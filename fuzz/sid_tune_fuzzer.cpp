// Any bytes as a .sid file through the PSID reader and the show's checks of a tune and its
// layout, and as a show program through its reader. A refusal must be one line that names
// the input.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "formats/psid_file.h"
#include "prg/show_program.h"

namespace {

void check_refusal(const zarnit::error& refusal) {
    std::string message = refusal.what();
    if (message.find('\n') != std::string::npos || message.find("fuzz") == std::string::npos) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    try {
        zarnit::psid_tune tune = zarnit::parse_psid(bytes, "fuzz");
        if (tune.load_address + tune.bytes.size() > 0x10000 || tune.bytes.empty() ||
            tune.play_address == 0 || tune.start_song < 1 || tune.start_song > tune.songs) {
            std::abort();
        }
        zarnit::show_music music{tune.load_address, tune.bytes, tune.init_address,
                                 tune.play_address, tune.start_song - 1};
        zarnit::check_show_music(music, "fuzz");
        // Without and with the memory that two-frame pictures keep for their second frame:
        // no picture lands on the tune or on that memory.
        for (bool two_frames : {false, true}) {
            std::vector<zarnit::memory_range> reserved;
            if (two_frames) {
                reserved = zarnit::show_reserved({zarnit::show_kind::mci});
                zarnit::check_music_beside(music, reserved, "fuzz");
            }
            std::vector<int> addresses =
                zarnit::lay_out_show({0x800, 0x3000, 0x2000}, music, reserved);
            int end = music.load_address + static_cast<int>(music.bytes.size());
            reserved.push_back({music.load_address, end});
            const std::size_t sizes[] = {0x800, 0x3000, 0x2000};
            for (std::size_t i = 0; i < addresses.size(); ++i) {
                int picture_end = addresses[i] + static_cast<int>(sizes[i]);
                if (addresses[i] < zarnit::show_data_start || picture_end > zarnit::show_data_end) {
                    std::abort();
                }
                for (const zarnit::memory_range& range : reserved) {
                    if (addresses[i] < range.end && picture_end > range.start) {
                        std::abort();
                    }
                }
            }
        }
    } catch (const zarnit::error& refusal) {
        check_refusal(refusal);
    }
    try {
        for (const zarnit::shown_picture& shown : zarnit::read_show_program(bytes, "fuzz")) {
            zarnit::picture_of_shown(shown);
        }
    } catch (const zarnit::error& refusal) {
        check_refusal(refusal);
    }
    return 0;
}
