/*
 * Recovers picture data from a C64 display program. load_program_file takes a picture from a show,
 * or unpacks a crunched program and hands the plain bytes to picture_of_program. That function
 * lays them out at their memory addresses, tells the display routine by its first instructions,
 * reads the colours from its set-up code and cuts out the data blocks at the addresses in the
 * program template. For the sprite overlay it first turns the raster routines back into assembler
 * text, because they tell how many sprite blocks to read. A program that does not fit ends in an
 * exception.
 */
#include "view/program_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "common/error.h"
#include "prg/asm6510.h"
#include "prg/crunched_program.h"
#include "prg/show_program.h"
#include "view/data_files.h"
#include "view/fli_renderer.h"

namespace zarnit {
namespace {

constexpr int basic_start = 0x0801;
// The BASIC line takes 12 bytes after the two of the load address, so the routine begins at $0801
// + 12 = $080D, the 2061 of the SYS.
constexpr int routine_start = 0x080d;
constexpr std::size_t load_address_size = 2;
// The load address and the BASIC line "239 SYS 2061" of every program of ours.
constexpr std::uint8_t program_start[] = {0x01, 0x08, 0x0b, 0x08, 0xef, 0x00, 0x9e,
                                          0x32, 0x30, 0x36, 0x31, 0x00, 0x00, 0x00};
constexpr int columns = 40;
constexpr int rows = 25;
constexpr std::size_t cells = columns * rows;
constexpr std::size_t bitmap_size = cells * 8;
constexpr int lda_immediate = 0xa9;
constexpr int sta_absolute = 0x8d;
constexpr int jmp_absolute = 0x4c;
// The overlay routine's sprite pointers, and the common exit of its raster routines:
// lda #1, sta $d019, pla, tay, pla, tax, pla, rti.
constexpr int sprite_pointers = 0x53f8;
constexpr std::uint8_t raster_return[] = {0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x68,
                                          0xa8, 0x68, 0xaa, 0x68, 0x40};

/// The program's memory: its bytes at their addresses, zeros elsewhere.
class program_memory {
public:
    program_memory(const std::vector<std::uint8_t>& program, const std::string& name)
        : m_name(name), m_bytes(0x10000, 0) {
        if (program.size() < sizeof program_start ||
            !std::equal(std::begin(program_start), std::end(program_start), program.begin())) {
            fail("not a display program of zarnit");
        }
        // The largest program has 2 + 65536 - 2049 = 63489 bytes; one more would make the copy
        // below write past the end of m_bytes.
        if (program.size() > load_address_size + 0x10000 - basic_start) {
            fail("the program is larger than the memory");
        }
        std::copy(program.begin() + load_address_size, program.end(),
                  m_bytes.begin() + basic_start);
        m_end = basic_start + static_cast<int>(program.size() - load_address_size);
    }

    // The mask wraps at 64 KB, so a scan that looks a few bytes ahead near $FFFF stays within
    // m_bytes.
    int at(int address) const { return m_bytes[address & 0xffff]; }

    std::vector<std::uint8_t> block(int address, std::size_t size) const {
        // The limit is the end of the loaded bytes, not of the memory: the zeros behind them would
        // otherwise pass as picture data.
        if (address + static_cast<int>(size) > m_end) {
            fail("the program ends before its data at $" + hex(address));
        }
        return {m_bytes.begin() + address, m_bytes.begin() + address + size};
    }

    /// The address of the first `pattern` from `from` on within `span` bytes; -1 when none.
    int find(std::initializer_list<int> pattern, int from, int span) const {
        // The whole pattern must fit in the span, so a span equal to its length tests a single
        // address; routine_of and swap_code_of rely on that. A negative pattern value matches
        // every byte.
        for (int address = from; address + static_cast<int>(pattern.size()) <= from + span;
             ++address) {
            int k = 0;
            for (int value : pattern) {
                if (value >= 0 && at(address + k) != value) {
                    break;
                }
                ++k;
            }
            if (k == static_cast<int>(pattern.size())) {
                return address;
            }
        }
        return -1;
    }

    /// The immediate values that the routine's set-up, from `start` on, loads right before
    /// storing them to `reg`.
    std::vector<int> values_stored_to(int reg, int start, int span) const {
        std::vector<int> values;
        for (int address = start; address < start + span; ++address) {
            // Tests every byte position, not just instruction starts. For reg $D020 the bytes A9
            // 0E 8D 20 D0 give 14. Values stay in address order with repeats, and
            // picture_of_program picks the backgrounds by that order.
            if (at(address) == lda_immediate && at(address + 2) == sta_absolute &&
                at(address + 3) == (reg & 0xff) && at(address + 4) == reg >> 8) {
                values.push_back(at(address + 1));
            }
        }
        return values;
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw error("zarnit-view: " + m_name + ": " + what);
    }

    static std::string hex(int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", value);
        return text;
    }

private:
    std::string m_name;
    std::vector<std::uint8_t> m_bytes;
    int m_end = 0;
};

// How far into the routine its set-up reaches: the colour loads lie within it.
constexpr int setup_span = 0x300;

/// The display routine of the program, told by its first instructions.
Asm6510::prg_kind routine_of(const program_memory& memory) {
    using Asm6510::prg_kind;
    // A jump as the very first instruction marks FLI; picture_of_program later follows its operand
    // to the set-up.
    if (memory.find({jmp_absolute}, routine_start, 1) == routine_start) {
        return prg_kind::fli;
    }
    if (memory.find({0xa9, 0x3b, 0x8d, 0x11, 0xd0}, routine_start, 5) == routine_start) {
        // Hires shows the picture and loops; the overlay routine goes on to the sprites.
        int after = memory.find({0x8d, 0x21, 0xd0}, routine_start, 40);
        // The store to $D021 is three bytes long, so after + 3 is the instruction behind it. When
        // no store is found, after is -1 and the overlay is chosen.
        if (after >= 0 && memory.at(after + 3) == jmp_absolute) {
            return prg_kind::hires;
        }
        return prg_kind::sprite_overlay;
    }
    if (memory.find({0xad, 0x16, 0xd0}, routine_start, 3) == routine_start) {
        return prg_kind::multicolor;
    }
    if (memory.find({0xa9, 0x7f, 0x8d, 0x0d, 0xdc}, routine_start, 5) == routine_start) {
        // Asslace sets the sprites' double width.
        return memory.find({0x8d, 0x1d, 0xd0}, routine_start, 80) >= 0 ? prg_kind::asslace
                                                                       : prg_kind::mci;
    }
    memory.fail("not a display program of zarnit");
}

int block_address(Asm6510::prg_kind kind, const char* suffix) {
    for (const Asm6510::data_block& block : Asm6510::get_template(kind).data_files) {
        if (std::string(block.suffix) == suffix) {
            return block.address;
        }
    }
    throw error("zarnit-view: no block " + std::string(suffix));
}

/// The overlay routine's raster routines written back as the text that zarnit writes.
std::string swap_code_of(const program_memory& memory, int& sprite_count) {
    int start = -1;
    // The first copy of the shared exit code ends the search, as start is then no longer negative.
    // The raster routines are read from directly behind it.
    for (int address = routine_start; address < 0x4000 && start < 0; ++address) {
        if (memory.find({0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x68, 0xa8, 0x68, 0xaa, 0x68, 0x40}, address,
                        sizeof raster_return) == address) {
            start = address + static_cast<int>(sizeof raster_return);
        }
    }
    if (start < 0) {
        memory.fail("the overlay routine has no raster routines");
    }
    int return_address = start - static_cast<int>(sizeof raster_return);
    struct instruction {
        int op;
        int operand;
    };
    std::vector<std::pair<int, std::vector<instruction>>> routines;
    int address = start;
    // The routines stand back to back, so the first byte after a closing jump that begins neither
    // a load nor a store ends the list.
    while (memory.at(address) == lda_immediate || memory.at(address) == sta_absolute) {
        routines.push_back({address, {}});
        while (true) {
            // Stops before an instruction could run over $FFFF, where at() would wrap to $0000 and
            // decoding could go round without end.
            if (address >= 0xfffd) {
                memory.fail("the raster routines run to the end of the memory");
            }
            int op = memory.at(address);
            if (op == lda_immediate) {
                routines.back().second.push_back({op, memory.at(address + 1)});
                address += 2;
            } else if (op == sta_absolute) {
                routines.back().second.push_back(
                    {op, memory.at(address + 1) | memory.at(address + 2) << 8});
                address += 3;
            } else if (op == jmp_absolute &&
                       (memory.at(address + 1) | memory.at(address + 2) << 8) == return_address) {
                // The closing jump is not kept in the instruction list; the text gets it back as
                // its last line.
                address += 3;
                break;
            } else {
                memory.fail("cannot read the raster routine at $" + program_memory::hex(address));
            }
        }
    }
    std::string text;
    sprite_count = 0;
    for (const auto& [entry, code] : routines) {
        text += "swap_" + std::to_string(entry) + ":\n";
        std::vector<std::string> lines;
        int accumulator = 0;  // a store may reuse the value of an earlier load
        // Writes one line of text per instruction, so lines[i] belongs to code[i]; the label pass
        // below replaces lines by that index.
        for (std::size_t i = 0; i < code.size(); ++i) {
            const instruction& step = code[i];
            if (step.op == lda_immediate) {
                lines.push_back("    lda #" + std::to_string(step.operand));
                accumulator = step.operand;
            } else if (step.operand >= sprite_pointers && step.operand < sprite_pointers + 8) {
                lines.push_back("    sta sprite_ptrs + " +
                                std::to_string(step.operand - sprite_pointers));
                // Pointer values count from 0: a highest value of 23 means 24 blocks, which
                // picture_of_program reads as 24 * 64 = 1536 bytes.
                sprite_count = std::max(sprite_count, accumulator + 1);
            } else {
                char store[16];
                std::snprintf(store, sizeof store, "    sta $%04x", step.operand);
                lines.push_back(store);
            }
        }
        // The next routine's address goes to $0314 and $0315 as the two halves of its label.
        for (std::size_t i = 1; i < code.size(); ++i) {
            if (code[i].op != sta_absolute || code[i].operand != 0x0314) {
                continue;
            }
            // The store of the high byte has a load of its own before it, so the search starts two
            // steps on.
            for (std::size_t j = i + 2; j < code.size(); ++j) {
                if (code[j].op == sta_absolute && code[j].operand == 0x0315) {
                    // With lda #32, sta $0314, lda #65, sta $0315 the address is 32 + 65 * 256 =
                    // 16672, and the two loads then take the halves of swap_16672. That matches
                    // the label of the routine at this address, since both names use the decimal
                    // address.
                    std::string label =
                        "swap_" + std::to_string(code[i - 1].operand | code[j - 1].operand << 8);
                    lines[i - 1] = "    lda #<" + label;
                    lines[j - 1] = "    lda #>" + label;
                    break;
                }
            }
        }
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        text += "    jmp return\n";
    }
    return text;
}

}  // namespace

bool names_program_file(const std::string& path) {
    std::error_code failure;
    if (!std::filesystem::is_regular_file(path, failure)) {
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    std::uint8_t start[sizeof program_start] = {};
    // A file that cannot be opened or holds fewer than 14 bytes gives false; the null test comes
    // first, so fread is not called without a file.
    return file && std::fread(start, 1, sizeof start, file.get()) == sizeof start &&
           std::equal(std::begin(start), std::end(start), std::begin(program_start));
}

c64_picture picture_of_program(const std::vector<std::uint8_t>& program, const std::string& name) {
    using Asm6510::prg_kind;
    program_memory memory(program, name);
    prg_kind kind = routine_of(memory);
    c64_picture picture;
    picture.columns = columns;
    picture.rows = rows;
    // The FLI routine jumps over its interrupt code to its set-up.
    int setup = kind == prg_kind::fli
                    ? memory.at(routine_start + 1) | memory.at(routine_start + 2) << 8
                    : routine_start;
    std::vector<int> borders = memory.values_stored_to(0xd020, setup, setup_span);
    std::vector<int> backgrounds = memory.values_stored_to(0xd021, setup, setup_span);
    if (borders.empty()) {
        memory.fail("the display routine sets no border colour");
    }
    picture.border = borders[0];
    // Checked only when a mode asks for it, so a hires program in which no background store is
    // found still loads.
    auto background = [&](std::size_t index) {
        if (backgrounds.size() <= index) {
            memory.fail("the display routine sets no background colour");
        }
        return backgrounds[index];
    };
    auto frame_data = [&](c64_frame& frame, const char* screen, const char* bitmap) {
        frame.screen = memory.block(block_address(kind, screen), cells);
        frame.bitmap = memory.block(block_address(kind, bitmap), bitmap_size);
    };
    switch (kind) {
        case prg_kind::hires:
        case prg_kind::sprite_overlay:
            picture.mode = display_mode::hires;
            frame_data(picture.frames[0], "-v.bin", ".bin");
            if (kind == prg_kind::sprite_overlay) {
                int sprites = 0;
                // Must come before the sprite data is cut out, because it sets the number of
                // blocks.
                picture.swap_code = swap_code_of(memory, sprites);
                picture.overlay_sprites =
                    memory.block(block_address(kind, "-sprites.bin"), sprites * 64);
            }
            break;
        case prg_kind::multicolor:
            picture.mode = display_mode::multicolor;
            picture.frames[0].background = background(0);
            picture.color_ram = memory.block(block_address(kind, "-c.bin"), cells);
            frame_data(picture.frames[0], "-v.bin", ".bin");
            break;
        case prg_kind::fli:
            picture.mode = display_mode::fli;
            picture.frames[0].background = background(0);
            picture.color_ram = memory.block(block_address(kind, "-c.bin"), cells);
            // The 8000 pixel rows give each of the eight screens 1000 bytes, padded to 1024, so
            // this reads 8192 bytes; frame_data would take only 1000.
            picture.frames[0].screen =
                memory.block(block_address(kind, "-v.bin"), fli_screen_ram_size(cells * 8));
            picture.frames[0].bitmap = memory.block(block_address(kind, ".bin"), bitmap_size);
            break;
        case prg_kind::mci:
        case prg_kind::asslace:
            picture.mode = kind == prg_kind::mci ? display_mode::multicolor : display_mode::asslace;
            picture.interlace = true;
            // The set-up's background, then each frame's at its switch.
            picture.frames[0].background = background(1);
            // Index 2 needs three stores to $D021 within the span searched; with fewer, the
            // program is rejected.
            picture.frames[1].background = background(2);
            picture.color_ram = memory.block(block_address(kind, "-c.bin"), cells);
            frame_data(picture.frames[0], "1-v.bin", "1.bin");
            frame_data(picture.frames[1], "2-v.bin", "2.bin");
            break;
    }
    return picture;
}

c64_picture load_program_file(const view_settings& view) {
    // An option outside this list ends with an error instead of being ignored. The border colour
    // may still be changed, which happens at the end.
    for (const std::string& option : view.options_given) {
        if (option != "-border" && option != "-frame" && option != "-scale" &&
            option != "-withborder" && option != "-flidata" && option != "-d" &&
            option != "-picture") {
            throw error("zarnit-view: " + view.picture +
                        " carries its own mode and colours; leave out " + option);
        }
    }
    std::vector<std::uint8_t> file = load_data_file(view.picture);
    c64_picture picture;
    // Pictures of a show come from read_show_program, so they do not pass through
    // picture_of_program.
    if (is_show_program(file)) {
        std::vector<shown_picture> shown = read_show_program(file, view.picture);
        if (static_cast<std::size_t>(view.show_picture) > shown.size()) {
            throw error(view.picture + ": the show has " + std::to_string(shown.size()) +
                        " pictures, not picture " + std::to_string(view.show_picture));
        }
        picture = picture_of_shown(shown[static_cast<std::size_t>(view.show_picture) - 1]);
    } else {
        std::vector<std::uint8_t> program =
            is_crunched_program(file) ? decrunch_program(file, view.picture) : file;
        picture = picture_of_program(program, view.picture);
    }
    // Without this test the border colour in the settings would replace the program's own even
    // when -border was not given.
    if (std::find(view.options_given.begin(), view.options_given.end(), "-border") !=
        view.options_given.end()) {
        picture.border = view.conversion.border_color;
    }
    return picture;
}

}  // namespace zarnit
