/*
 * Reads the assembly text of the sprite raster routines and turns it into lists of timed register
 * stores. parse_swap_code feeds the lines in order to swap_code_reader, which follows the
 * accumulator, the cycles spent and the raster line set for the next interrupt. A routine's own
 * raster line is set by another routine, so finish fills in the lines once the whole text is read.
 * The grammar is narrow: labels, immediate loads, absolute stores and the closing jump; other code
 * ends with a message.
 */
#include "view/swap_code.h"

#include <map>
#include <optional>
#include <sstream>

#include "common/error.h"
#include "common/printable.h"

namespace zarnit {
namespace {

constexpr int vic_base = 0xD000;
constexpr int x_msb_register = 0xD010;
constexpr int first_color_register = 0xD027;
constexpr int raster_register = 0xD012;
constexpr int irq_vector_low = 0x314;
constexpr int irq_vector_high = 0x315;
// The interrupt takes 7 cycles after the instruction under way (the display program's
// endless jump, 3 cycles); the system's handler saves the registers and jumps through $0314
// in 29 more.
constexpr int interrupt_entry_cycles = 2 + 7 + 29;
constexpr int load_immediate_cycles = 2;
constexpr int store_absolute_cycles = 4;
// The part of a line that cannot be read which its message quotes.
constexpr std::size_t longest_quoted_code = 60;

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Reads the number that makes up all the text after `prefix`: "swap_12" with prefix "swap_" gives
// 12. Gives nothing when the prefix differs, no digit follows, or a character is no digit of the
// base. Hex digits must be lower case.
std::optional<int> number_after(const std::string& text, const std::string& prefix, int base) {
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    std::string digits = text.substr(prefix.size());
    // Six digits are at most 16777215 even in base 16, so the sum below cannot overflow an int.
    if (digits.size() > 6) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : digits) {
        // A character that is no digit counts as `base`, which the next test refuses; so does "a"
        // in base 10, whose value is 10.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
        if (digit >= base) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    return value;
}

/// Reads the text line by line, keeping what the routines store.
class swap_code_reader {
public:
    explicit swap_code_reader(const std::string& path) : m_path(path) {}

    void read_line(const std::string& line) {
        // Counted before blank and comment lines are skipped, so messages give the line as an
        // editor numbers it, from 1.
        ++m_line_number;
        std::string code = trimmed(line.substr(0, line.find(';')));
        if (code.empty()) {
            return;
        }
        // A label opens a routine; instructions before the first label match no branch and end in
        // fail. A store also needs a value loaded earlier in the same routine.
        if (code.back() == ':') {
            start_routine(code);
        } else if (!m_routines.empty() && code.rfind("lda #", 0) == 0) {
            load(code.substr(5));
        } else if (!m_routines.empty() && m_accumulator && code.rfind("sta ", 0) == 0) {
            store(code.substr(4));
        } else if (!m_routines.empty() && code == "jmp return") {
            // Forgets the loaded value, so a store after the jump is refused until another load.
            m_accumulator.reset();
        } else {
            fail(code);
        }
    }

    std::vector<raster_routine> finish() {
        if (m_routines.empty()) {
            throw error(m_path + ": no raster routine");
        }
        // Done at the end because the last routine arms the first, whose line is therefore unknown
        // while it is read. m_labels and m_routines grow together, so one index serves both.
        for (std::size_t index = 0; index < m_routines.size(); ++index) {
            auto armed = m_raster_line_of_label.find(m_labels[index]);
            if (armed == m_raster_line_of_label.end()) {
                throw error(m_path + ": no routine arms swap_" + std::to_string(m_labels[index]));
            }
            m_routines[index].line = armed->second;
        }
        return m_routines;
    }

private:
    [[noreturn]] void fail(const std::string& code) const {
        throw error(m_path + ": line " + std::to_string(m_line_number) + ": cannot read '" +
                    printable_excerpt(code, longest_quoted_code) + "'");
    }

    void start_routine(const std::string& code) {
        std::optional<int> label = number_after(code.substr(0, code.size() - 1), "swap_", 10);
        if (!label) {
            fail(code);
        }
        m_labels.push_back(*label);
        m_routines.emplace_back();
        m_routines.back().entry_cycles = interrupt_entry_cycles;
        m_accumulator.reset();
        m_cycles = 0;
    }

    void load(const std::string& operand) {
        // Every load costs its cycles, also one whose value sets up the next interrupt and is
        // never recorded as a sprite store.
        m_cycles += load_immediate_cycles;
        m_label_in_accumulator.reset();
        if (std::optional<int> value = number_after(operand, "", 10); value && *value <= 255) {
            m_accumulator = *value;
        } else if (std::optional<int> label = number_after(operand, "<swap_", 10)) {
            m_accumulator = 0;
            m_label_in_accumulator = *label;
        } else if (std::optional<int> label = number_after(operand, ">swap_", 10)) {
            m_accumulator = 0;
            m_label_in_accumulator = *label;
        } else {
            fail("lda #" + operand);
        }
    }

    void store(const std::string& target) {
        std::optional<int> sprite_pointer = number_after(target, "sprite_ptrs + ", 10);
        std::optional<int> address = number_after(target, "$", 16);
        int value = *m_accumulator;
        m_cycles += store_absolute_cycles;
        if (sprite_pointer && *sprite_pointer < hardware_sprites) {
            record({sprite_register::pointer, *sprite_pointer, value});
        } else if (address && *address >= vic_base && *address < x_msb_register) {
            // X and Y registers alternate, two per sprite: $d005 has offset 5, so it is the Y
            // position of sprite 2.
            int sprite = (*address - vic_base) / 2;
            bool is_y = (*address - vic_base) % 2 == 1;
            record({is_y ? sprite_register::y : sprite_register::x_low, sprite, value});
        } else if (address && *address == x_msb_register) {
            record({sprite_register::x_msb, 0, value});
        } else if (address && *address >= first_color_register &&
                   *address < first_color_register + hardware_sprites) {
            record({sprite_register::color, *address - first_color_register, value});
        } else if (address && *address == raster_register) {
            m_next_raster_line = value;
        } else if (address && (*address == irq_vector_low || *address == irq_vector_high) &&
                   m_label_in_accumulator && m_next_raster_line) {
            // Ties the raster line stored last to the label whose address goes into the interrupt
            // vector. The store to $d012 must therefore come before the vector stores; the second
            // vector byte just sets the same entry again.
            m_raster_line_of_label[*m_label_in_accumulator] = *m_next_raster_line;
        } else {
            fail("sta " + target);
        }
    }

    void record(register_write write) {
        // Cycles of stores that are not recorded stay in the count. Loads and stores to $d012,
        // $314 and $d000 in turn give the last one 3 * (2 + 4) = 18 cycles.
        write.cycles = m_cycles;
        m_routines.back().writes.push_back(write);
        m_cycles = 0;
    }

    std::string m_path;
    int m_line_number = 0;
    std::vector<raster_routine> m_routines;
    std::vector<int> m_labels;
    std::map<int, int> m_raster_line_of_label;
    std::optional<int> m_accumulator;
    std::optional<int> m_label_in_accumulator;
    std::optional<int> m_next_raster_line;
    int m_cycles = 0;  ///< spent since the routine's previous register store
};

}  // namespace

std::vector<raster_routine> parse_swap_code(const std::string& text, const std::string& path) {
    swap_code_reader reader(path);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        reader.read_line(line);
    }
    return reader.finish();
}

}  // namespace zarnit
