/*
 * Turns a plain display program into a crunched one that unpacks itself, and turns a crunched one
 * back. The way in cuts the program into segments, crunches them, asks a run of the model how low
 * the data may lie for an in-place decrunch, and assembles the decruncher around the data, a
 * second time if the data is loaded above that place. The result then goes through the way back
 * and must equal the input. Both ways read the table inside the crunched file with unchecked
 * indexing, so is_crunched_program has to accept a file before table_of sees it.
 */
#include "prg/crunched_program.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/error.h"
#include "common/output_set.h"
#include "common/printable.h"
#include "crunch/decruncher_model.h"
#include "formats/raw_files.h"
#include "prg/decruncher_asm.h"
#include "prg/generate_prg.h"
#include "prg/private_folder.h"

namespace zarnit {
namespace {

constexpr int basic_start = 0x0801;
constexpr std::size_t load_address_size = 2;
// Zero runs this long or longer outside the data blocks are filling, not code.
constexpr std::size_t shortest_filling = 32;
// The decruncher may fill memory from the BASIC start up to the I/O area.
constexpr int io_area = 0xd000;
// The load address is part of these fourteen bytes, so the byte that follows them in the file, at
// index 14, is the one at $080D.
constexpr std::uint8_t basic_line[] = {0x01, 0x08, 0x0b, 0x08, 0xef, 0x00, 0x9e,
                                       0x32, 0x30, 0x36, 0x31, 0x00, 0x00, 0x00};

// The little-endian word that the program has at a memory address, not at a file offset: $0810 is
// read from index 2 + $0810 - $0801 = 17. The caller must know that both bytes are in the file.
int word_at(const std::vector<std::uint8_t>& file, int address) {
    std::size_t at = load_address_size + address - basic_start;
    return file[at] | file[at + 1] << 8;
}

/// The crunched program's table: where its data is loaded, where it ends and where it is
/// moved before the decrunch.
struct crunched_table {
    int data_start;
    int data_load;
    int data_end;
};

// The three words lie directly behind the tag, whose last byte is the version, in the order in
// which the assembler source writes them.
crunched_table table_of(const std::vector<std::uint8_t>& file) {
    int at = Asm6510::crunched_table + static_cast<int>(sizeof Asm6510::crunched_tag);
    return {word_at(file, at), word_at(file, at + 2), word_at(file, at + 4)};
}

}  // namespace

std::vector<memory_segment> program_segments(const c64_picture& picture,
                                             const std::vector<std::uint8_t>& program) {
    check(program.size() > load_address_size && (program[0] | program[1] << 8) == basic_start,
          "crunch: the display program does not start at $0801");
    std::span<const std::uint8_t> image(program.data() + load_address_size,
                                        program.size() - load_address_size);
    std::vector<bool> keep(image.size(), false);
    // One entry longer than the image, so that a block starting right at the image's end still has
    // an entry to mark.
    std::vector<bool> block_start(image.size() + 1, false);
    for (const Asm6510::data_block& block : template_for(picture).data_files) {
        for (const raw_file& file : raw_files(picture)) {
            if (file.suffix == block.suffix) {
                std::size_t from = block.address - basic_start;
                std::fill_n(keep.begin() + from, std::min(file.bytes.size(), image.size() - from),
                            true);
                block_start[std::min(from, image.size())] = true;
            }
        }
    }
    // Outside the blocks only the value tells code from filling. Inside them zeros are already
    // kept, since they belong to the picture and the memory need not be zero before the decrunch.
    for (std::size_t i = 0; i < image.size(); ++i) {
        keep[i] = keep[i] || image[i] != 0;
    }
    // Short zero runs between kept bytes belong to the code.
    std::vector<memory_segment> segments;
    std::size_t i = 0;
    while (i < image.size()) {
        if (!keep[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < image.size()) {
            std::size_t next = end;
            while (next < image.size() && !keep[next]) {
                ++next;
            }
            // A gap of 31 zeros is taken into the segment, one of 32 ends it. A block's start ends
            // it even without a gap, so blocks that touch become segments of their own. Zeros that
            // run to the image's end are left out.
            if (next == image.size() || next - end >= shortest_filling || block_start[next]) {
                break;
            }
            end = next + 1;
        }
        segments.push_back(
            {basic_start + static_cast<int>(i), {image.begin() + i, image.begin() + end}});
        i = end;
    }
    return segments;
}

namespace {

/// The crunched program of `data`, moved to `data_start` before the decrunch, as the
/// assembler makes it.
std::vector<std::uint8_t> assemble_crunched_program(const std::vector<std::uint8_t>& data,
                                                    int data_start, const std::string& tool_dir,
                                                    const std::string& shown) {
    private_folder folder(shown);
    const std::string base_name = folder.path() + "/picture";
    std::string source = fill_placeholders(Asm6510::crunched_prg(), {base_name, 0, 0, 0});
    const std::string start_word = "__DATA_START__";
    // Replaces the first occurrence, which is enough because the rest of the start-up code uses
    // the label data_start. Without the word in the source, find gives npos and replace throws
    // std::out_of_range.
    source.replace(source.find(start_word), start_word.size(), std::to_string(data_start));
    output_set outputs;
    outputs.write(base_name + "-crunched.bin", data);
    outputs.write(base_name + ".a",
                  {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()});
    outputs.expect(base_name + ".prg");
    // The source and the data must be in the folder before the assembler runs, as the source
    // includes the data by its name. The commit waits until the assembler has succeeded.
    outputs.place();
    std::vector<std::uint8_t> crunched =
        assembled_program(tool_dir, base_name + ".a", base_name + ".prg", shown);
    outputs.commit();
    check(is_crunched_program(crunched),
          printable(shown) + ": the assembler wrote no crunched program");
    return crunched;
}

}  // namespace

double decrunch_cycle_limit(const c64_picture& picture) {
    // An interlaced picture has no limit, even in hires or multicolor mode.
    const bool limited = !picture.interlace && (picture.mode == display_mode::hires ||
                                                picture.mode == display_mode::multicolor);
    return limited ? limited_decrunch_cycles : std::numeric_limits<double>::infinity();
}

std::vector<std::uint8_t> make_crunched_program(const c64_picture& picture,
                                                const std::vector<std::uint8_t>& program,
                                                const std::string& tool_dir,
                                                const std::string& shown) {
    std::vector<std::uint8_t> data =
        crunch_segments(program_segments(picture, program), decrunch_cycle_limit(picture));
    // A first run into separate memory, where the output cannot overwrite unread input, yields the
    // lowest start at which the data can be decrunched in place.
    c64_memory apart{};
    int data_start = decrunch_apart(data, apart, "crunched data").lowest_in_place_start;
    std::vector<std::uint8_t> crunched =
        assemble_crunched_program(data, data_start, tool_dir, shown);
    // The data only ever moves up: when it is loaded above the place the margin asks for,
    // it stays where it is loaded.
    int data_load = table_of(crunched).data_load;
    // If the margin allows $3000 but the data is loaded at $3100, the second pass sets both to
    // $3100 and the start-up code moves nothing. The code's length does not depend on data_start,
    // so data_load stays the same between the passes.
    if (data_load > data_start) {
        crunched = assemble_crunched_program(data, data_load, tool_dir, shown);
    }
    // The end is exclusive: data of $4000 bytes may start at $9000 at the latest, with its last
    // byte at $CFFF.
    check(table_of(crunched).data_start + static_cast<int>(data.size()) <= io_area,
          printable(shown) + ": the crunched data does not fit below the I/O area");
    // The model runs the program as the machine will; it must give the plain program back.
    check(decrunch_program(crunched, "crunched program") == program,
          printable(shown) + ": the decrunched program differs from the display program");
    return crunched;
}

bool is_crunched_program(const std::vector<std::uint8_t>& file) {
    // The 6 is the three words behind the tag. The size is compared first, which keeps the
    // indexing below inside the file.
    std::size_t table_end = load_address_size + Asm6510::crunched_table - basic_start +
                            sizeof Asm6510::crunched_tag + 6;
    // The tag without its version: a program of another version is still one of ours.
    return file.size() >= table_end &&
           std::equal(std::begin(basic_line), std::end(basic_line), file.begin()) &&
           file[load_address_size + 0x080d - basic_start] == 0x4c &&
           std::memcmp(&file[load_address_size + Asm6510::crunched_table - basic_start],
                       Asm6510::crunched_tag, sizeof Asm6510::crunched_tag - 1) == 0;
}

std::vector<std::uint8_t> decrunch_program(const std::vector<std::uint8_t>& file,
                                           const std::string& name) {
    if (!is_crunched_program(file)) {
        throw error(name + ": not a crunched program of zarnit");
    }
    // Programs of the earlier versions, made by earlier zarnits, are read with their codes.
    const int version = file[load_address_size + Asm6510::crunched_table - basic_start +
                             sizeof Asm6510::crunched_tag - 1];
    const int version_read = Asm6510::crunched_tag[sizeof Asm6510::crunched_tag - 1];
    if (version < 1 || version > version_read) {
        throw error(name + ": a crunched program of format version " + std::to_string(version) +
                    "; this zarnit reads versions 1 to " + std::to_string(version_read));
    }
    const crunch_format::stream_codes& codes = version == 1   ? crunch_format::first_codes
                                               : version == 2 ? crunch_format::second_codes
                                                              : crunch_format::current_codes;
    // Longer files would put bytes at $D000 or above when the file is copied into the model's
    // memory.
    if (file.size() > load_address_size + io_area - basic_start) {
        throw error(name + ": the crunched program runs into the I/O area at $D000");
    }
    crunched_table table = table_of(file);
    int file_end = basic_start + static_cast<int>(file.size() - load_address_size);
    int size = table.data_end - table.data_load;
    // The words come from the file and can hold anything. Sums are made in int, so a start of
    // $FFFF plus a size does not wrap round to a low address. A start below the load place is
    // refused because the data is copied from its end down, which suits a move upwards.
    if (table.data_load < basic_start || table.data_end > file_end || size <= 0 ||
        table.data_start < table.data_load || table.data_start + size > io_area) {
        throw error(name + ": the crunched program's table is damaged");
    }
    c64_memory memory{};
    std::copy(file.begin() + load_address_size, file.end(), memory.begin() + basic_start);
    // The start-up moves the data up before the decruncher starts.
    std::copy_backward(memory.begin() + table.data_load, memory.begin() + table.data_end,
                       memory.begin() + table.data_start + size);
    decrunch_outcome outcome = decrunch_in_memory(
        memory, {table.data_start, table.data_start + size, basic_start, io_area}, name, codes);
    // The segments on zeros, as the assembler fills the gaps between blocks.
    int end = basic_start;
    // Segments at $0801 with $100 bytes and at $2000 with $1F40 bytes give an end of $3F40 and a
    // file of 14145 bytes, load address included. Without segments only the load address remains.
    for (const decrunch_outcome::filled& segment : outcome.segments) {
        end = std::max(end, segment.address + segment.size);
    }
    std::vector<std::uint8_t> program(load_address_size + end - basic_start, 0);
    program[0] = basic_start & 0xff;
    program[1] = basic_start >> 8;
    for (const decrunch_outcome::filled& segment : outcome.segments) {
        std::copy_n(memory.begin() + segment.address, segment.size,
                    program.begin() + load_address_size + segment.address - basic_start);
    }
    return program;
}

}  // namespace zarnit
