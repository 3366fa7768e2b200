/*
 * Lists a picture's raw output files by joining the layout's suffixes to views of the picture's
 * data. Nothing is copied, so the picture must outlive the returned list and stay unmodified while
 * it is used.
 */
#include "formats/raw_files.h"

#include "formats/raw_layout.h"

namespace zarnit {

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The frame index applies to bitmaps and screens only, as colour RAM belongs to the whole picture.
// It is not checked: a two-frame layout needs a picture with two frames.
std::span<const std::uint8_t> part_of(const c64_picture& picture, const raw_file_entry& file) {
    const c64_frame& frame = picture.frames[static_cast<std::size_t>(file.frame)];
    switch (file.part) {
        case raw_part::bitmap:
            return frame.bitmap;
        case raw_part::screen:
            return frame.screen;
        case raw_part::color_ram:
            return picture.color_ram;
    }
    return {};
}

}  // namespace

std::vector<raw_file> raw_files(const c64_picture& picture) {
    std::vector<raw_file> files;
    if (!picture.overlay_sprites.empty()) {
        files.push_back({overlay_sprites_suffix, picture.overlay_sprites});
        files.push_back({swap_code_suffix, bytes_of(picture.swap_code)});
    }
    raw_layout layout = raw_layout_of(picture.mode, picture.interlace, picture.escos);
    // Entries are added even when their part is empty, unlike the sprites and the character map.
    for (const raw_file_entry& file : raw_layout_files(layout)) {
        files.push_back({file.suffix, part_of(picture, file)});
    }
    if (!picture.char_map.empty()) {
        files.push_back({char_map_suffix, picture.char_map});
    }
    return files;
}

}  // namespace zarnit
