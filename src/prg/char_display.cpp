/*
 * Turns a character screen into a C64 program that shows it, and reads such a program back. On the
 * way out, glyphs, codes and colours go to files in a private folder, the routine's placeholders
 * are filled in, and the assembler joins them into a program of fixed size. On the way back, the
 * data is taken from fixed addresses. Both directions rest on the table at $0880: its marker,
 * order of values and kind numbers have to agree between the assembly text and the reader.
 */
#include "prg/char_display.h"

#include "common/error.h"
#include "common/output_set.h"
#include "prg/asm6510.h"
#include "prg/generate_prg.h"
#include "prg/private_folder.h"

namespace zarnit {
namespace {

// Entered at $080D by the header's SYS. Interrupts stay off: nothing but the VIC-II shows
// the screen, and the KERNAL's cursor never writes into it.
const char* const char_routine = R"asm(
; Character screen: VIC bank $0000-$3fff, glyphs $2000, screen RAM $2800, colour RAM image
; $2c00, the shared colours in the table at $0880.
        sei
        lda #$17                ; VIC bank $0000
        sta $dd00
        lda #$a8                ; screen RAM at $2800, glyphs at $2000
        sta $d018
        ldx #0
.copy   lda $2c00,x
        sta $d800,x
        lda $2d00,x
        sta $d900,x
        lda $2e00,x
        sta $da00,x
        lda $2f00,x
        sta $db00,x
        dex
        bne .copy
        lda table+5             ; border, then $d021-$d024
        sta $d020
        lda table+6
        sta $d021
        lda table+7
        sta $d022
        lda table+8
        sta $d023
        lda table+9
        sta $d024
        lda table+10            ; 40 columns, multicolor where the screen has it
        sta $d016
        lda table+11            ; text mode (extended background colours in ECM), display on
        sta $d011
.forever
        jmp .forever

*= $0880
table   !byte $5a, $43, $48, $52        ; "ZCHR"
        !byte __KIND__, __BORDERCOLOR__, __BACKGROUNDS__, __D016__, __D011__, __LASTGLYPH__
*= $2000
!binary "__FILE__.chr"
*= $2800
!binary "__FILE__.scr"
*= $2c00
!binary "__FILE__.col"
)asm";

constexpr std::size_t magic_size = 4;
// Repeats the bytes that open the table in char_routine; changing only one of the two makes the
// reader refuse newly made programs.
constexpr std::uint8_t magic[magic_size] = {0x5a, 0x43, 0x48, 0x52};

// The number stored for __KIND__; read_char_display_program maps it back with its own switch, so a
// new kind needs an entry in both.
int kind_number(char_screen_kind kind) {
    switch (kind) {
        case char_screen_kind::hires:
            return 0;
        case char_screen_kind::multicolor:
            return 1;
        case char_screen_kind::ecm:
            return 2;
    }
    return 0;
}

// $D016: 40 columns, bit 4 multicolor. $D011: display on, 25 rows, scroll 3, bit 6 ECM.
int d016_of(char_screen_kind kind) {
    return kind == char_screen_kind::multicolor ? 0x18 : 0x08;
}
int d011_of(char_screen_kind kind) {
    return kind == char_screen_kind::ecm ? 0x5b : 0x1b;
}

// The search resumes behind the inserted value, so a value that contains the word is not expanded
// again and the loop ends.
std::string replaced(std::string text, const std::string& word, const std::string& value) {
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + value.size())) {
        text.replace(at, word.size(), value);
    }
    return text;
}

// The file starts with its two-byte load address, hence the 2: with a program loaded at $0801,
// address $0880 lies at 2 + 127 = 129.
std::size_t offset_of(int address) {
    return static_cast<std::size_t>(2 + address - char_program_load);
}

}  // namespace

std::vector<std::uint8_t> make_char_display_program(const char_screen& screen, int border,
                                                    const std::string& tool_dir,
                                                    const std::string& shown) {
    // An empty glyph list would make size() - 1 below wrap around, and the table has one byte for
    // the last glyph's number.
    check(!screen.glyphs.empty() && screen.glyphs.size() <= most_glyphs,
          "internal error: a character screen of " + std::to_string(screen.glyphs.size()) +
              " glyphs");
    // Declared before outputs and so destroyed after it: the files are rolled back while their
    // folder object still exists.
    private_folder folder(shown);
    const std::string base_name = folder.path() + "/screen";
    // Never committed: rolling back removes every file the folder got, here as on a signal.
    output_set outputs;
    std::vector<std::uint8_t> glyphs;
    for (const auto& glyph : screen.glyphs) {
        glyphs.insert(glyphs.end(), glyph.begin(), glyph.end());
    }
    outputs.write(base_name + ".chr", glyphs);
    outputs.write(base_name + ".scr", {screen.codes.begin(), screen.codes.end()});
    std::vector<std::uint8_t> colors(screen.colors.begin(), screen.colors.end());
    // Colour RAM holds four bits a cell; the reader masks its bytes the same way.
    for (std::uint8_t& c : colors) {
        c &= 15;
    }
    outputs.write(base_name + ".col", colors);
    std::string backgrounds;
    for (int color : screen.backgrounds) {
        backgrounds += (backgrounds.empty() ? "" : ", ") + std::to_string(color);
    }
    std::string source = Asm6510::prg_header + char_routine;
    source = replaced(source, "__KIND__", std::to_string(kind_number(screen.kind)));
    source = replaced(source, "__BORDERCOLOR__", std::to_string(border));
    source = replaced(source, "__BACKGROUNDS__", backgrounds);
    source = replaced(source, "__D016__", std::to_string(d016_of(screen.kind)));
    source = replaced(source, "__D011__", std::to_string(d011_of(screen.kind)));
    source = replaced(source, "__LASTGLYPH__", std::to_string(screen.glyphs.size() - 1));
    // Filled in last, so that a folder path containing another placeholder word is left as it is.
    // It also completes the header's "!to" line, which names the .prg expected below.
    source = replaced(source, "__FILE__", base_name);
    std::string source_name = base_name + ".a";
    outputs.write(source_name, {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()});
    outputs.expect(base_name + ".prg");
    outputs.place();
    std::vector<std::uint8_t> program =
        assembled_program(tool_dir, source_name, base_name + ".prg", shown);
    // Codes and colours sit at fixed addresses behind the glyphs, so fewer glyphs do not shorten
    // the program. A program of another size would be refused by is_char_display_program.
    check(program.size() == char_program_size,
          "internal error: the character display program has " + std::to_string(program.size()) +
              " bytes");
    return program;
}

bool is_char_display_program(const std::vector<std::uint8_t>& program) {
    std::size_t table = offset_of(char_program_table);
    // The size comes first in the && chain, so a short or empty program is never indexed, here or
    // in the loop.
    bool ours = program.size() == char_program_size && program[0] == (char_program_load & 0xff) &&
                program[1] == (char_program_load >> 8);
    for (std::size_t i = 0; ours && i < magic_size; ++i) {
        ours = program[table + i] == magic[i];
    }
    return ours;
}

char_screen read_char_display_program(const std::vector<std::uint8_t>& program,
                                      const std::string& path, int& border) {
    std::size_t table = offset_of(char_program_table);
    if (!is_char_display_program(program)) {
        throw error(path + ": not a display program of a character screen from zarnit-fit");
    }
    const std::uint8_t* values = &program[table + magic_size];
    char_screen screen;
    switch (values[0]) {
        case 0:
            screen.kind = char_screen_kind::hires;
            break;
        case 1:
            screen.kind = char_screen_kind::multicolor;
            break;
        case 2:
            screen.kind = char_screen_kind::ecm;
            break;
        default:
            throw error(path + ": unknown kind of character screen " + std::to_string(values[0]));
    }
    // Set only once the kind is known, so the caller's border is unchanged when either error above
    // is thrown.
    border = values[1] & 15;
    for (std::size_t i = 0; i < screen.backgrounds.size(); ++i) {
        screen.backgrounds[i] = values[2 + i] & 15;
    }
    // The table keeps the last glyph's number, not the count, so 255 stands for 256 glyphs in one
    // byte. The register values in values[6] and values[7] are passed over, as they follow from
    // the kind.
    int glyph_count = values[8] + 1;
    for (int g = 0; g < glyph_count; ++g) {
        std::array<std::uint8_t, glyph_bytes> glyph{};
        for (int row = 0; row < glyph_bytes; ++row) {
            glyph[static_cast<std::size_t>(row)] =
                program[offset_of(char_program_glyphs) +
                        static_cast<std::size_t>(g * glyph_bytes + row)];
        }
        screen.glyphs.push_back(glyph);
    }
    for (std::size_t cell = 0; cell < screen_cells; ++cell) {
        screen.codes[cell] = program[offset_of(char_program_codes) + cell];
        screen.colors[cell] = program[offset_of(char_program_colors) + cell] & 15;
    }
    return screen;
}

}  // namespace zarnit
