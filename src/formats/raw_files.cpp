#include "formats/raw_files.h"

namespace zarnit {

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<raw_file> raw_files(const c64_picture& picture) {
    std::vector<raw_file> files;
    if (!picture.overlay_sprites.empty()) {
        files.push_back({"-sprites.bin", picture.overlay_sprites});
        files.push_back({"-swap.a", bytes_of(picture.swap_code)});
    }
    const c64_frame& first = picture.frames[0];
    if (picture.interlace) {
        const c64_frame& second = picture.frames[1];
        files.push_back({"1.bin", first.bitmap});
        files.push_back({"1-v.bin", first.screen});
        files.push_back({"2.bin", second.bitmap});
        files.push_back({"2-v.bin", second.screen});
        files.push_back({"-c.bin", picture.color_ram});
    } else if (picture.mode == display_mode::hires) {
        files.push_back({".bin", first.bitmap});
        if (picture.escos) {
            files.push_back({"-colors.bin", picture.color_ram});
        } else {
            files.push_back({"-v.bin", first.screen});
        }
    } else {
        // ESCOS multicolor blocks have no screen RAM: their "-v.bin" stays empty.
        files.push_back({".bin", first.bitmap});
        files.push_back({"-c.bin", picture.color_ram});
        files.push_back({"-v.bin", first.screen});
    }
    if (!picture.char_map.empty()) {
        files.push_back({"_map.bin", picture.char_map});
    }
    return files;
}

}  // namespace zarnit
