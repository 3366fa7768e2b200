#pragma once

// A small 6510 interpreter for the display programs' own instructions: it runs a routine from
// an assembled memory image and records every write to the I/O area and the vectors, with the
// raster line at the time of the write. The raster line follows the cycle count (63 cycles a
// line, 312 lines, as on a PAL machine); bad lines and sprites are not modelled. Reads that
// cross a page take their extra cycle. An opcode it does not know stops the run with a test
// failure.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zarnit::testing_support {

struct register_write {
    int address;
    int value;
    int raster_line;
    long cycle;
};

class mini_6510 {
public:
    /// Loads a .prg file image (two-byte load address, then the bytes).
    explicit mini_6510(const std::vector<std::uint8_t>& prg) {
        if (prg.size() < 2) {
            ADD_FAILURE() << "program too short";
            return;
        }
        int load = prg[0] | prg[1] << 8;
        for (std::size_t i = 2; i < prg.size() && load + i - 2 < memory.size(); ++i) {
            memory[load + i - 2] = prg[i];
        }
    }

    std::array<std::uint8_t, 0x10000> memory{};
    /// Writes to these addresses are listed too, besides those to I/O and zero page.
    int watched_from = 0;
    int watched_to = 0;
    std::vector<register_write> writes;
    long cycles = 0;

    /// A run also stops when it comes back to this address (the start excepted); -1: never.
    int stop_at = -1;

    int raster_line() const { return static_cast<int>((cycles / 63) % 312); }

    /// Runs from `pc` until a jump to itself, a return from the outermost level (`rts` with
    /// nothing called), or `max_steps` instructions.
    void run(int start, long max_steps = 2'000'000) {
        pc = start;
        int depth = 0;
        for (long step = 0; step < max_steps; ++step) {
            int at = pc;
            if (step > 0 && at == stop_at) {
                return;
            }
            int op = fetch();
            // clang-format off
            switch (op) {
                case 0xa9: a = set_nz(fetch()); cycles += 2; break;                // lda #
                case 0xad: a = set_nz(read(absolute())); cycles += 4; break;       // lda abs
                case 0xbd: a = set_nz(read(indexed(absolute(), x))); cycles += 4; break;  // lda abs,x
                case 0xa5: a = set_nz(read(fetch())); cycles += 3; break;          // lda zp
                case 0xb1: a = set_nz(read(indirect_y())); cycles += 5; break;    // lda (zp),y
                case 0x86: write(fetch(), x); cycles += 3; break;                  // stx zp
                case 0x84: write(fetch(), y); cycles += 3; break;                  // sty zp
                case 0x06: case 0x26: {                                            // asl/rol zp
                    int zp = fetch();
                    int value = read(zp) << 1 | (op == 0x26 ? carry : 0);
                    carry = value > 0xff;
                    write(zp, set_nz(value & 0xff));
                    cycles += 5;
                    break;
                }
                case 0x2a: {                                                       // rol a
                    int value = a << 1 | carry;
                    carry = value > 0xff;
                    a = set_nz(value & 0xff);
                    cycles += 2;
                    break;
                }
                case 0x4a: carry = a & 1; a = set_nz(a >> 1); cycles += 2; break;  // lsr a
                case 0x6a: {                                                       // ror a
                    int value = a | carry << 8;
                    carry = a & 1;
                    a = set_nz(value >> 1);
                    cycles += 2;
                    break;
                }
                case 0xc6: {                                                       // dec zp
                    int zp = fetch();
                    write(zp, set_nz((read(zp) + 255) & 0xff));
                    cycles += 5;
                    break;
                }
                case 0x38: carry = 1; cycles += 2; break;                          // sec
                case 0xb0: branch(carry); break;                                   // bcs
                case 0x65: add(read(fetch())); cycles += 3; break;                 // adc zp
                case 0xe9: add(fetch() ^ 0xff); cycles += 2; break;                // sbc #
                case 0xe5: add(read(fetch()) ^ 0xff); cycles += 3; break;          // sbc zp
                case 0xa2: x = set_nz(fetch()); cycles += 2; break;                // ldx #
                case 0xa6: x = set_nz(read(fetch())); cycles += 3; break;          // ldx zp
                case 0xae: x = set_nz(read(absolute())); cycles += 4; break;       // ldx abs
                case 0x8d: write(absolute(), a); cycles += 4; break;               // sta abs
                case 0x85: write(fetch(), a); cycles += 3; break;                  // sta zp
                case 0x9d: write(absolute() + x, a); cycles += 5; break;           // sta abs,x
                case 0x91: {                                                       // sta (zp),y
                    int zp = fetch();
                    write((memory[zp] | memory[(zp + 1) & 0xff] << 8) + y, a);
                    cycles += 6;
                    break;
                }
                case 0xa8: y = set_nz(a); cycles += 2; break;                      // tay
                case 0xaa: x = set_nz(a); cycles += 2; break;                      // tax
                case 0x8a: a = set_nz(x); cycles += 2; break;                      // txa
                case 0x98: a = set_nz(y); cycles += 2; break;                      // tya
                case 0x0a: carry = a >> 7; a = set_nz((a << 1) & 0xff); cycles += 2; break;
                case 0x0e: {                                                       // asl abs
                    int address = absolute();
                    write(address, set_nz((read(address) << 1) & 0xff));
                    cycles += 6;
                    break;
                }
                case 0x29: a = set_nz(a & fetch()); cycles += 2; break;            // and #
                case 0x09: a = set_nz(a | fetch()); cycles += 2; break;            // ora #
                case 0x18: carry = 0; cycles += 2; break;                          // clc
                case 0xa0: y = set_nz(fetch()); cycles += 2; break;                // ldy #
                case 0x8e: write(absolute(), x); cycles += 4; break;               // stx abs
                case 0x8c: write(absolute(), y); cycles += 4; break;               // sty abs
                case 0x88: y = set_nz((y - 1) & 0xff); cycles += 2; break;         // dey
                case 0x90: branch(!carry); break;                                  // bcc
                case 0x30: branch(negative); break;                                // bmi
                case 0x2c: {                                                       // bit abs
                    int value = read(absolute());
                    zero = (a & value) == 0;
                    negative = value & 0x80;
                    cycles += 4;
                    break;
                }
                case 0x69: add(fetch()); cycles += 2; break;                       // adc #
                case 0xc9: compare(a, fetch()); cycles += 2; break;                // cmp #
                case 0xcd: compare(a, read(absolute())); cycles += 4; break;       // cmp abs
                case 0xe0: compare(x, fetch()); cycles += 2; break;                // cpx #
                case 0xe4: compare(x, read(fetch())); cycles += 3; break;          // cpx zp
                case 0xec: compare(x, read(absolute())); cycles += 4; break;       // cpx abs
                case 0xc5: compare(a, read(fetch())); cycles += 3; break;          // cmp zp
                case 0xb5: a = set_nz(read((fetch() + x) & 0xff)); cycles += 4; break;  // lda zp,x
                case 0x95: write((fetch() + x) & 0xff, a); cycles += 4; break;     // sta zp,x
                case 0x75: add(read((fetch() + x) & 0xff)); cycles += 4; break;    // adc zp,x
                case 0x7d: add(read(indexed(absolute(), x))); cycles += 4; break;  // adc abs,x
                case 0xe8: x = set_nz((x + 1) & 0xff); cycles += 2; break;         // inx
                case 0xca: x = set_nz((x - 1) & 0xff); cycles += 2; break;         // dex
                case 0xc8: y = set_nz((y + 1) & 0xff); cycles += 2; break;         // iny
                case 0xe6: {                                                       // inc zp
                    int zp = fetch();
                    write(zp, set_nz((read(zp) + 1) & 0xff));
                    cycles += 5;
                    break;
                }
                case 0xde: {                                                       // dec abs,x
                    int address = (absolute() + x) & 0xffff;
                    write(address, set_nz((read(address) + 255) & 0xff));
                    cycles += 7;
                    break;
                }
                case 0xee: case 0xce: {                                            // inc/dec abs
                    int address = absolute();
                    write(address, set_nz((read(address) + (op == 0xee ? 1 : 255)) & 0xff));
                    cycles += 6;
                    break;
                }
                case 0xd0: branch(!zero); break;                                   // bne
                case 0xf0: branch(zero); break;                                    // beq
                case 0x10: branch(!negative); break;                               // bpl
                case 0x4c: {                                                       // jmp abs
                    int target = absolute();
                    cycles += 3;
                    if (target == at) {
                        return;
                    }
                    pc = target;
                    break;
                }
                case 0x20: {                                                       // jsr
                    int target = absolute();
                    returns.push_back(pc);
                    ++depth;
                    pc = target;
                    cycles += 6;
                    break;
                }
                case 0x60:                                                         // rts
                    cycles += 6;
                    if (depth == 0) {
                        return;
                    }
                    --depth;
                    pc = returns.back();
                    returns.pop_back();
                    break;
                case 0x78: case 0x58: case 0xea: cycles += 2; break;               // sei cli nop
                default:
                    ADD_FAILURE() << "unknown opcode $" << std::hex << op << " at $" << at;
                    return;
            }
            // clang-format on
        }
    }

    /// The writes to one address, in order.
    std::vector<int> values_written(int address) const {
        std::vector<int> values;
        for (const register_write& w : writes) {
            if (w.address == address) {
                values.push_back(w.value);
            }
        }
        return values;
    }

private:
    int fetch() { return memory[pc++ & 0xffff]; }
    int absolute() {
        int low = fetch();
        return low | fetch() << 8;
    }
    /// An indexed address; one cycle more when the index carries into the next page.
    int indexed(int base, int index) {
        int address = (base + index) & 0xffff;
        cycles += (address >> 8) != (base >> 8) ? 1 : 0;
        return address;
    }
    int indirect_y() {
        int zp = fetch();
        return indexed(memory[zp] | memory[(zp + 1) & 0xff] << 8, y);
    }
    /// Binary addition with the carry; subtraction adds the complement.
    void add(int value) {
        int sum = a + value + carry;
        carry = sum > 0xff;
        a = set_nz(sum & 0xff);
    }
    int read(int address) {
        address &= 0xffff;
        if (address == 0xd012) {
            return raster_line() & 0xff;
        }
        if (address == 0xd011) {  // bit 7: bit 8 of the raster line
            return (memory[address] & 0x7f) | (raster_line() > 0xff ? 0x80 : 0);
        }
        return memory[address];
    }
    void write(int address, int value) {
        address &= 0xffff;
        memory[address] = static_cast<std::uint8_t>(value);
        if (address >= 0xd000 || address < 0x400 ||
            (address >= watched_from && address < watched_to)) {
            writes.push_back({address, value, raster_line(), cycles});
        }
    }
    int set_nz(int value) {
        zero = value == 0;
        negative = value & 0x80;
        return value;
    }
    void compare(int left, int right) {
        carry = left >= right;
        set_nz((left - right) & 0xff);
    }
    void branch(bool taken) {
        int offset = static_cast<std::int8_t>(fetch());
        cycles += 2;
        if (taken) {
            int target = (pc + offset) & 0xffff;
            cycles += (target >> 8) == (pc >> 8) ? 1 : 2;
            pc = target;
        }
    }

    int pc = 0;
    int a = 0;
    int x = 0;
    int y = 0;
    bool zero = false;
    bool negative = false;
    bool carry = false;
    std::vector<int> returns;
};

}  // namespace zarnit::testing_support
