#include "prg/show_program.h"

#include <algorithm>
#include <cstdio>

#include "common/error.h"
#include "common/output_set.h"
#include "common/printable.h"
#include "crunch/cruncher.h"
#include "crunch/decruncher_model.h"
#include "prg/asm6510.h"
#include "prg/generate_prg.h"
#include "prg/private_folder.h"
#include "prg/show_asm.h"

namespace zarnit {
namespace {

// Where the show's VIC bank holds the picture on screen.
constexpr int show_screen = 0xc000;
constexpr int show_colors = 0xc400;
constexpr int show_bitmap = 0xe000;
constexpr int bitmap_size = 8000;
constexpr int cells = 1000;
// $D016: 40 columns, and multicolor mode.
constexpr int control_hires = 0x08;
constexpr int control_multicolor = 0x18;
constexpr int frames_per_second = 50;

std::string hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", value);
    return text;
}

bool shown_in_shows(const c64_picture& picture) {
    bool plain = !picture.interlace && !picture.escos && picture.char_map.empty() &&
                 picture.overlay_sprites.empty() && picture.columns == 40 && picture.rows == 25 &&
                 picture.frames[0].bitmap.size() == bitmap_size &&
                 picture.frames[0].screen.size() == cells;
    if (picture.mode == display_mode::hires) {
        return plain;
    }
    return picture.mode == display_mode::multicolor && plain && picture.color_ram.size() == cells;
}

}  // namespace

show_slide make_show_slide(const c64_picture& picture, const std::string& shown) {
    if (!shown_in_shows(picture)) {
        throw error(printable(shown) + ": a show holds hires and multicolor pictures only");
    }
    std::vector<memory_segment> segments{{show_screen, picture.frames[0].screen}};
    bool multicolor = picture.mode == display_mode::multicolor;
    if (multicolor) {
        segments.push_back({show_colors, picture.color_ram});
    }
    segments.push_back({show_bitmap, picture.frames[0].bitmap});
    show_slide slide;
    slide.data = crunch_segments(segments);
    // The model decrunches it as the machine will.
    c64_memory memory{};
    decrunch_apart(slide.data, memory, "show picture");
    for (const memory_segment& segment : segments) {
        check(std::equal(segment.bytes.begin(), segment.bytes.end(),
                         memory.begin() + segment.address),
              printable(shown) + ": the decrunched picture differs from the picture");
    }
    slide.control = multicolor ? control_multicolor : control_hires;
    slide.border = picture.border;
    // Hires takes both colours from screen RAM; its background shows nowhere.
    slide.background = multicolor ? picture.frames[0].background : picture.border;
    return slide;
}

void check_show_music(const show_music& music, const std::string& shown) {
    int end = music.load_address + static_cast<int>(music.bytes.size());
    std::string range = hex(music.load_address) + "-" + hex(end - 1);
    if (music.load_address < show_data_start) {
        int overlap_end = std::min(end, show_data_start);
        throw error(printable(shown) + ": the tune at " + range + " collides with the show's " +
                    "code at " + hex(std::max(music.load_address, 0)) + "-" + hex(overlap_end - 1) +
                    " (the show keeps $1000-$BFFF for its pictures " + "and tune)");
    }
    if (end > show_data_end) {
        throw error(printable(shown) + ": the tune at " + range + " collides with the " +
                    "picture on screen at " + hex(std::max(music.load_address, show_data_end)) +
                    "-" + hex(end - 1) + " (the show keeps $1000-$BFFF for its pictures and " +
                    "tune)");
    }
    auto inside = [&](int address) { return address >= music.load_address && address < end; };
    if (!inside(music.init_address) || !inside(music.play_address)) {
        throw error(printable(shown) + ": the tune's init " + hex(music.init_address) +
                    " or play address " + hex(music.play_address) + " lies outside its data at " +
                    range);
    }
}

std::vector<int> lay_out_show(const std::vector<std::size_t>& data_sizes,
                              const std::optional<show_music>& music) {
    // The free stretches of data memory, in address order.
    std::vector<std::pair<int, int>> free{{show_data_start, show_data_end}};
    if (music) {
        // Clamped to the data memory, so that a tune outside it (which check_show_music
        // refuses) takes nothing from it.
        auto clamped = [](int address) {
            return std::clamp(address, show_data_start, show_data_end);
        };
        int music_end = music->load_address + static_cast<int>(music->bytes.size());
        free = {{show_data_start, clamped(music->load_address)},
                {clamped(music_end), show_data_end}};
    }
    std::vector<int> addresses;
    std::size_t stretch = 0;
    int next = free[0].first;
    for (std::size_t size : data_sizes) {
        while (stretch < free.size() && free[stretch].second - next < static_cast<long>(size)) {
            if (++stretch < free.size()) {
                next = free[stretch].first;
            }
        }
        if (stretch == free.size()) {
            break;
        }
        addresses.push_back(next);
        next += static_cast<int>(size);
    }
    return addresses;
}

std::vector<std::size_t> split_into_shows(const std::vector<std::size_t>& data_sizes,
                                          const std::optional<show_music>& music,
                                          const std::string& shown) {
    std::vector<std::size_t> counts;
    for (auto next = data_sizes.begin(); next != data_sizes.end();) {
        std::size_t fit =
            std::min(lay_out_show({next, data_sizes.end()}, music).size(), show_picture_limit);
        if (fit == 0) {
            throw error(printable(shown) + ": picture " +
                        std::to_string(next - data_sizes.begin() + 1) +
                        " does not fit in a show's memory beside the tune");
        }
        counts.push_back(fit);
        next += static_cast<std::ptrdiff_t>(fit);
    }
    return counts;
}

namespace {

std::string byte_table(const char* label, const std::vector<int>& values) {
    std::string text = label;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i % 16 == 0 ? "\n        !byte " : ", ") + std::to_string(values[i]);
    }
    return text + "\n";
}

// The source of the show: constants, the code, the tables, then the pictures and the tune
// at their addresses (files named after `base_name`).
std::string show_source(const std::vector<show_slide>& slides, const std::vector<int>& addresses,
                        const show_settings& settings, const std::string& base_name) {
    std::string text = fill_placeholders(Asm6510::prg_header, {base_name, 0, 0, 0});
    text += "picture_count = " + std::to_string(slides.size()) + "\n";
    text += "hold_frames = " + std::to_string(settings.seconds * frames_per_second) + "\n";
    text += "has_music = " + std::to_string(settings.music ? 1 : 0) + "\n";
    if (settings.music) {
        text += "music_init = " + std::to_string(settings.music->init_address) + "\n";
        text += "music_play = " + std::to_string(settings.music->play_address) + "\n";
        text += "music_song = " + std::to_string(settings.music->song) + "\n";
    }
    text += Asm6510::show_routine();
    std::vector<int> low, high, control, border, background;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        low.push_back(addresses[i] & 0xff);
        high.push_back(addresses[i] >> 8);
        control.push_back(slides[i].control);
        border.push_back(slides[i].border);
        background.push_back(slides[i].background);
    }
    text += byte_table("data_low", low) + byte_table("data_high", high) +
            byte_table("control", control) + byte_table("border", border) +
            byte_table("background", background);
    text += "!if * > " + std::to_string(show_data_start) +
            " {\n        !error \"the show's code runs into its data\"\n}\n";
    // The pictures and the tune in address order.
    std::vector<std::pair<int, std::string>> blocks;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        blocks.push_back({addresses[i], base_name + "-" + std::to_string(i) + ".bin"});
    }
    if (settings.music) {
        blocks.push_back({settings.music->load_address, base_name + "-music.bin"});
    }
    std::sort(blocks.begin(), blocks.end());
    for (const auto& [address, file] : blocks) {
        text += "*= " + std::to_string(address) + "\n!binary \"" + file + "\"\n";
    }
    return text;
}

}  // namespace

std::vector<std::uint8_t> make_show_program(const std::vector<show_slide>& slides,
                                            const show_settings& settings,
                                            const std::string& tool_dir, const std::string& shown) {
    check(!slides.empty() && slides.size() <= show_picture_limit,
          "show: the number of pictures is out of range");
    std::vector<std::size_t> sizes;
    for (const show_slide& slide : slides) {
        sizes.push_back(slide.data.size());
    }
    std::vector<int> addresses = lay_out_show(sizes, settings.music);
    if (addresses.size() < slides.size()) {
        throw error(printable(shown) + ": the pictures do not fit in the show's memory: only " +
                    "the first " + std::to_string(addresses.size()) + " of " +
                    std::to_string(slides.size()) + " fit");
    }
    private_folder folder(shown);
    const std::string base_name = folder.path() + "/show";
    output_set outputs;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        outputs.write(base_name + "-" + std::to_string(i) + ".bin", slides[i].data);
    }
    if (settings.music) {
        outputs.write(base_name + "-music.bin", settings.music->bytes);
    }
    std::string source = show_source(slides, addresses, settings, base_name);
    outputs.write(base_name + ".a",
                  {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()});
    outputs.expect(base_name + ".prg");
    outputs.place();
    std::vector<std::uint8_t> program =
        assembled_program(tool_dir, base_name + ".a", base_name + ".prg", shown);
    outputs.commit();
    return program;
}

bool is_show_program(const std::vector<std::uint8_t>& file) {
    constexpr std::size_t load_address_size = 2;
    int table = Asm6510::show_table - show_code_start;
    std::size_t table_end = load_address_size + table + sizeof Asm6510::show_tag + 3;
    return file.size() >= table_end && (file[0] | file[1] << 8) == show_code_start &&
           std::equal(std::begin(Asm6510::show_tag), std::end(Asm6510::show_tag),
                      file.begin() + load_address_size + table);
}

c64_picture picture_of_shown(const shown_picture& shown) {
    c64_picture picture;
    bool multicolor = (shown.control & control_multicolor) == control_multicolor;
    picture.mode = multicolor ? display_mode::multicolor : display_mode::hires;
    picture.columns = screen_width / char_width;
    picture.rows = screen_height / char_height;
    picture.frames[0].bitmap = shown.bitmap;
    picture.frames[0].screen = shown.screen;
    if (multicolor) {
        picture.color_ram = shown.colors;
        for (std::uint8_t& color : picture.color_ram) {
            color &= 0x0f;
        }
        picture.frames[0].background = shown.background & 0x0f;
    }
    picture.border = shown.border & 0x0f;
    return picture;
}

std::vector<shown_picture> read_show_program(const std::vector<std::uint8_t>& file,
                                             const std::string& name) {
    constexpr std::size_t load_address_size = 2;
    c64_memory memory{};
    if (!is_show_program(file)) {
        throw error(name + ": not a show of zarnit");
    }
    if (file.size() - load_address_size >
        static_cast<std::size_t>(show_data_end) - show_code_start) {
        throw error(name + ": the show runs into the picture memory at $C000");
    }
    std::copy(file.begin() + load_address_size, file.end(), memory.begin() + show_code_start);
    int at = Asm6510::show_table + static_cast<int>(sizeof Asm6510::show_tag);
    int count = memory[at];
    int tables = memory[at + 1] | memory[at + 2] << 8;
    if (count == 0 || tables < show_code_start || tables + 5 * count > show_data_start) {
        throw error(name + ": the show's table is damaged");
    }
    int file_end = show_code_start + static_cast<int>(file.size() - load_address_size);
    std::vector<shown_picture> pictures;
    for (int i = 0; i < count; ++i) {
        int start = memory[tables + i] | memory[tables + count + i] << 8;
        if (start < show_code_start || start >= file_end) {
            throw error(name + ": the show's table is damaged");
        }
        c64_memory filled = memory;
        decrunch_in_memory(filled, {start, file_end, show_data_end, 0x10000}, name);
        shown_picture picture;
        picture.control = memory[tables + 2 * count + i];
        picture.border = memory[tables + 3 * count + i];
        picture.background = memory[tables + 4 * count + i];
        picture.screen.assign(filled.begin() + show_screen, filled.begin() + show_screen + cells);
        picture.colors.assign(filled.begin() + show_colors, filled.begin() + show_colors + cells);
        picture.bitmap.assign(filled.begin() + show_bitmap,
                              filled.begin() + show_bitmap + bitmap_size);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

}  // namespace zarnit
