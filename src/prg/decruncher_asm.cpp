/*
 * Holds the 6502 source of the decruncher as pieces of text and joins them in two ways: into a
 * complete crunched program with its start-up code and data, and into a routine that another
 * program can take into its own source. Both share the zero page names, the macros, the loop and
 * its routines. They differ in where the recent offsets and the tier values lie and in the code at
 * .done, where the loop goes when it reads a segment address with a high byte of 0. The pieces
 * refer to each other's labels, so their order and names are part of the contract between them.
 */
#include "prg/decruncher_asm.h"

#include "prg/asm6510.h"

namespace zarnit::Asm6510 {

namespace {

// The decruncher's zero page pointers, its macros and its code, which other programs share.
// A holds the byte of flag bits while the decruncher reads codes, Y is 0 between copies, and
// X carries a code's low byte to the copy that counts it down.
const char* const decruncher_zero_page = R"asm(
zp_in   = $02                   ; the next crunched byte
zp_out  = $04                   ; the next byte to fill
zp_from = $06                   ; the source of a copy
zp_len  = $08                   ; a code's value, 16 bits; the high byte is 0 between codes
zp_off  = $0a                   ; the last offset less one (the two before it: off1, off2)
zp_bits = $0c                   ; A, the byte of flag bits, while a copy needs A
literal_table = $0100           ; the segment's table of literal bytes, 128 at most

)asm";

// The two recent offsets before the last one, less one: in zero page for a crunched program,
// which runs alone; in the decruncher's own bytes where a tune plays meanwhile and may use
// zero page above $0D.
const char* const crunched_recent_offsets = R"asm(off1    = $0e
off2    = $10
table_tiers = $12
table_until = $13
tier_marker = $14
tier_first = $17

)asm";

// Defines the same names as crunched_recent_offsets, so a program may contain one of the two
// pieces but not both. Each tier array has three bytes, which limits a segment's table to three
// tiers: a fourth marker would land on the first byte of tier_first. The zeros are not relied on
// as starting values, because the loop resets both offsets at every segment and read_literal_table
// stores the tier count and the page limit each time. With no tiers that limit becomes 0, so the
// page comparison sends every short run to the plain copy.
const char* const own_recent_offsets = R"asm(
off1    !word 0
off2    !word 0
table_tiers !byte 0
table_until !byte 0
tier_marker !byte 0, 0, 0
tier_first !byte 0, 0, 0
)asm";

// Both bit macros need Y at 0 for the load and leave X alone. With only the marker left, A is $80:
// asl makes it 0 and moves the marker into the carry, which lda and inc do not touch. If the next
// byte is $B1, rol gives $63 with the carry set, so the first bit is 1 and the marker sits in bit
// 0. Seven more shifts bring A back to $80. For the gamma codes, the bits 0 0 0 1 1 give 5: the
// value starts at 1, becomes 2 with the bit 0, then 5 with the bit 1, and the last flag ends it.
const char* const decruncher_macros = R"asm(
; The next bit of the stream into the carry. A holds the byte of flag bits with a marker bit
; behind the unread ones; when only the marker is left, the next byte loads.
!macro next_bit {
        asl
        bne .has_bit
        jsr load_bits
.has_bit
}

; The same with the byte's load in line, for the codes' inner loops.
!macro next_bit_fast {
        asl
        bne .has_bit
        lda (zp_in),y
        inc zp_in
        bne .same_page
        inc zp_in + 1
.same_page
        rol                     ; the marker (the carry) in behind, the first bit out
.has_bit
}

; An Elias gamma code: a flag of 1 ends it, a flag of 0 brings one more bit. The value comes
; back in X; one of 256 or more goes to `wide` instead, with its high byte in zp_len + 1.
; The first flag is read here: most codes are 1.
!macro gamma .wide {
        ldx #1
        +next_bit
        bcs .gamma_done
        stx zp_len
.gamma_bit
        +next_bit_fast
        rol zp_len
        bcs .gamma_wide
        +next_bit_fast
        bcc .gamma_bit
        ldx zp_len
        bcs .gamma_done
.gamma_wide
        jsr gamma_wide
        jmp .wide
.gamma_done
}

; The same with its loop in a routine, where speed matters less than room.
!macro short_gamma .wide {
        ldx #1
        +next_bit
        bcs .gamma_done
        jsr gamma_rest
        bcs .gamma_done
        jmp .wide
.gamma_done
}

)asm";

// The decrunch loop up to its end, ".done", which the program that holds it supplies.
const char* const decrunch_loop = R"asm(decrunch
        ldy #0                  ; Y is 0 between copies
        sty zp_len + 1
.segment
        jsr load_bits           ; the segment's address, high byte first; 0 ends the data
        ror                     ; (the byte as it was: the carry goes back where it came from)
        bne +
        jmp .done
+       sta zp_out + 1
        jsr load_bits
        ror
        sta zp_out
        sty zp_off              ; every recent offset is 1
        sty zp_off + 1
        sty off1
        sty off1 + 1
        sty off2
        sty off2 + 1
        jsr read_literal_table
        lda #$80                ; no flag bits yet
.literals
        +short_gamma .long_literals ; a literal run: its length, then its bytes
        sta zp_bits
        lda zp_out + 1          ; a run below the table's end goes through the table
        cmp table_until
        bcs .literal
; A run through the table, its length in zp_from: each byte's tier (k ones and a zero for
; tier k, as many ones as tiers for a plain byte in the stream), then its place in the tier,
; shifted in behind the tier's marker until the marker leaves.
        stx zp_from
        lda zp_bits
.table_literal
        ldx #0
-       +next_bit
        bcc .tier
        inx
        cpx table_tiers
        bne -
        sta zp_bits             ; the escape: a plain byte
        lda (zp_in),y
        inc zp_in
        bne .table_store
        inc zp_in + 1
        bne .table_store        ; (always: the data lies above page 0)
.tier   sta zp_bits
        lda tier_marker,x
        sta zp_from + 1
        beq .table_place        ; a tier of one entry reads no bits
        lda zp_bits
-       +next_bit
        rol zp_from + 1
        bcc -
        sta zp_bits
.table_place
        lda zp_from + 1
        clc
        adc tier_first,x
        tax
        lda literal_table,x
.table_store
        sta (zp_out),y
        inc zp_out
        bne +
        inc zp_out + 1
+       lda zp_bits
        dec zp_from
        bne .table_literal
        jmp .literals_done
.literal
        lda (zp_in),y
        sta (zp_out),y
        iny
        dex
        bne .literal
        tya                     ; both pointers move on by the run's length
        clc
        adc zp_in
        sta zp_in
        bcc +
        inc zp_in + 1
        clc
+       tya
        adc zp_out
        sta zp_out
        bcc +
        inc zp_out + 1
+       ldy #0
.literals_done
        lda zp_bits
        +next_bit               ; 1: a match at a new offset
        bcs .new
        +next_bit               ; 00: at the last offset, 01: at an older one
        bcc .recent
.older  +next_bit               ; 0: the second recent offset, 1: the third
        sta zp_bits
        bcc .second
        lda off2                ; the third swaps with the second, then the second
        ldx off1                ; with the first: the third is in front
        stx off2
        sta off1
        lda off2 + 1
        ldx off1 + 1
        stx off2 + 1
        sta off1 + 1
.second lda off1                ; the second swaps with the first
        ldx zp_off
        stx off1
        sta zp_off
        lda off1 + 1
        ldx zp_off + 1
        stx off1 + 1
        sta zp_off + 1
        lda zp_bits
.recent +short_gamma .long_match ; the length
        jmp .match
.after_match
        +next_bit               ; 0: a literal run
        bcs +
        jmp .literals
+       +next_bit               ; 10: a match at a new offset, 11: at an older one
        bcs .older
.new    ldx off1                ; the recent offsets move back for the new one
        stx off2
        ldx off1 + 1
        stx off2 + 1
        ldx zp_off
        stx off1
        ldx zp_off + 1
        stx off1 + 1
        +gamma .wide_offset     ; the offset's high part plus one, or the end code
        dex
        cpx #4
        bcc .short_offset
        sta zp_bits             ; 4 to 254: its top six bits make the high byte, its
        txa                     ; two low bits the top of the low byte
        lsr
        lsr
        sta zp_off + 1
        txa
        and #3
        sta zp_off
        lda zp_bits
        jmp .low_bits
.short_offset
        stx zp_off              ; below 4: the offset less one fits in a byte
        sty zp_off + 1
.low_bits                       ; the six low bits shift in behind the high part
        +next_bit
        rol zp_off
        +next_bit
        rol zp_off
        +next_bit
        rol zp_off
        +next_bit
        rol zp_off
        +next_bit
        rol zp_off
        +next_bit
        rol zp_off
.length +gamma .long_length       ; the length less one
        inx
        beq .length_256
.match  sta zp_bits             ; X: the length
        clc                     ; the source: zp_out - zp_off - 1
        lda zp_out
        sbc zp_off
        sta zp_from
        lda zp_out + 1
        sbc zp_off + 1
        sta zp_from + 1
.copy   lda (zp_from),y
        sta (zp_out),y
        iny
        dex
        bne .copy
        tya
        clc
        adc zp_out
        sta zp_out
        bcc +
        inc zp_out + 1
+       ldy #0
.match_done
        lda zp_bits
        jmp .after_match
.wide_offset                    ; X: the low byte, zp_len + 1: the high byte
        stx zp_off
        ldx zp_len + 1
        sty zp_len + 1
        cpx #$20
        bcc +
        jmp .segment            ; the end code
+       stx zp_off + 1
        ldx zp_off              ; less one
        bne +
        dec zp_off + 1
+       dec zp_off
.low_bits16
        ldx #6
-       +next_bit
        rol zp_off
        rol zp_off + 1
        dex
        bne -
        jmp .length

; Runs of 256 bytes or more: X the low byte of the length, zp_len + 1 the high byte. The
; whole pages go first, then the rest (if any) in the loops above, so that the copy runs
; forward in order and a match may repeat its own bytes.
.length_256
        inc zp_len + 1
        bne .long_match
.long_length
        inx
        bne .long_match
        inc zp_len + 1
.long_match
        sta zp_bits
        clc
        lda zp_out
        sbc zp_off
        sta zp_from
        lda zp_out + 1
        sbc zp_off + 1
        sta zp_from + 1
-       lda (zp_from),y
        sta (zp_out),y
        iny
        bne -
        inc zp_from + 1
        inc zp_out + 1
        dec zp_len + 1
        bne -
        txa
        beq +
        jmp .copy
+       jmp .match_done
.long_literals
        sta zp_bits
-       lda (zp_in),y
        sta (zp_out),y
        iny
        bne -
        inc zp_in + 1
        inc zp_out + 1
        dec zp_len + 1
        bne -
        txa
        beq +
        jmp .literal
+       jmp .literals_done
)asm";

// The routines that the loop calls.
const char* const decruncher_routines = R"asm(
; The rest of a gamma code after a first flag of 0, with X = 1: the value's low byte in X and
; the carry set, or past 8 bits the carry clear and the high byte in zp_len + 1.
gamma_rest
        stx zp_len
-       +next_bit_fast
        rol zp_len
        bcs gamma_wide
        +next_bit_fast
        bcc -
        ldx zp_len
        rts

; A gamma code whose leading bit has just left zp_len: on in 16 bits.
gamma_wide
        ldx #1
        stx zp_len + 1
-       +next_bit
        bcs +
        +next_bit
        rol zp_len
        rol zp_len + 1
        bcc -
+       ldx zp_len
        clc
        rts

; The segment's table of literal bytes: the number of tiers (0: none, and no run goes through
; a table), each tier's marker and first entry, the page where table-coded runs stop, the
; number of entries and the entries, which go to literal_table.
read_literal_table
        jsr load_bits
        ror
        sta table_tiers
        sta table_until
        beq +
        ldx #0
-       jsr load_bits
        ror
        sta tier_marker,x
        jsr load_bits
        ror
        sta tier_first,x
        inx
        cpx table_tiers
        bne -
        jsr load_bits
        ror
        sta table_until
        jsr load_bits
        ror
        sta zp_len
        ldx #0
-       jsr load_bits
        ror
        sta literal_table,x
        inx
        cpx zp_len
        bne -
+       rts

; The byte of flags runs out when only its marker is left: the next byte's first bit into the
; carry, and the marker (the carry on entry) in behind the others.
load_bits
        lda (zp_in),y
        inc zp_in
        bne +
        inc zp_in + 1
+       rol
        rts
)asm";

// The crunched program: the BASIC line, then at $080D a jump over the table that tells where
// the crunched data lies, the start-up that moves the data and the decruncher into place,
// the decruncher and the data. The decruncher fills the display program's memory image
// (code and data, as the plain program loads them) segment by segment, forward, and starts
// it at $080D as the SYS of its own BASIC line would.
//
// Memory while it works: the decruncher runs at $0400-$06FF (the text screen, switched off
// until the display program shows its picture), its pointers are $02-$11 in zero page, and
// the crunched data ends at __DATA_START__ + its size, above the memory it fills but for the
// few bytes that the cruncher's margin lets it read before they are written. Interrupts are
// off and the BASIC ROM is switched out, so that the picture may fill $A000-$BFFF.
const char* const crunched_start = R"asm(decruncher = $0400
data_start = __DATA_START__
data_size = data_end - data_load

        jmp start
        !text "zc", 3           ; the table: a tag and the format's version,
        !word data_start        ; where the data is moved,
        !word data_load         ; where it is loaded
        !word data_end          ; and where it ends

start   sei
        lda #$36                ; BASIC ROM off, KERNAL and I/O on
        sta $01
        lda #$0b                ; the screen off while the memory fills
        sta $d011
        ldx #0                  ; three pages, whatever follows the decruncher too
.place  lda decruncher_load,x
        sta decruncher,x
        lda decruncher_load + $100,x
        sta decruncher + $100,x
        lda decruncher_load + $200,x
        sta decruncher + $200,x
        inx
        bne .place

; The data moves up to data_start from its last byte down, as the two places may overlap,
; in blocks of 256 bytes whose first reaches below the data into the decruncher's own bytes,
; already copied. Eight bytes a pass, indexed from the end of the block down; the operands'
; high bytes step down a page for the next block.
; Data that stays where it is loaded does not move.
move_blocks = ((data_size + $ff) >> 8) * (data_start != data_load)
move_from = data_end - $100
move_to = data_start + data_size - $100
        ldy #move_blocks
        beq .moved
.block  ldx #$100 - 8
        sec
.move
!for i, 7, 0 {
        lda move_from + i,x
        sta move_to + i,x
}
        txa
        sbc #8
        tax
        bcs .move
        ldx #3 * 15             ; the sixteen operands' high bytes, three bytes apart
-       dec .move + 2,x
        dex
        dex
        dex
        bpl -
        dey
        bne .block
.moved  lda #<data_start
        sta zp_in
        lda #>data_start
        sta zp_in + 1
        jmp decrunch

)asm";

// The bytes are stored behind the start-up code but assembled for $0400, because the absolute
// jumps and calls in them must fit the place where they run. The label decruncher_load stands
// before the block and so keeps the loaded address, which the copy loop of the start-up code reads
// from. The loop has to follow directly: its label decrunch is then the first byte of the copy,
// where the start-up code jumps. The brace stays open until crunched_end closes it.
const char* const crunched_place = R"asm(decruncher_load
!pseudopc decruncher {
)asm";

// Undoes the start-up code's change of $01 and its sei, in that order, so that interrupts come
// back only when the ROMs are in place. By now $080D holds the display program's code instead of
// the jump that started the crunched program; the overwriting does no harm, as the decruncher
// itself runs below $0801. The loop ends in a jump, so this code is reached only through jmp
// .done, and its own final jump keeps it from running into the routines behind it.
const char* const crunched_done =
    R"asm(.done   lda #$37                ; the ROMs back, as the display program finds them after SYS
        sta $01
        cli
        jmp $080d
)asm";

// The upper limit is the three pages that the start-up code copies to $0400. The lower one comes
// from moving the data in whole blocks of 256 bytes: data of $1234 bytes takes $13 blocks, or
// $1300 bytes, so $CC bytes below the data move as well. That excess is at most 255 bytes, and a
// decruncher of $100 bytes or more absorbs it before it reaches the start-up code, which is still
// running. The closing brace comes first, so that data_load and data_end are loaded addresses. The
// data's file name has to match the one that assemble_crunched_program writes.
const char* const crunched_end = R"asm(}
decruncher_size = * - decruncher_load
!if decruncher_size > $300 {
        !error "the decruncher is longer than its copy loop"
}
!if decruncher_size < $100 {
        !error "the data's first block would reach into the start-up code"
}

data_load
!binary "__FILE__-crunched.bin"
data_end
)asm";

}  // namespace

// The zero page names and the macros produce no bytes, so the jump in crunched_start lands right
// behind the header, and the table follows it at the place where is_crunched_program looks. A
// piece that emits bytes must not go before crunched_start. The loop, the code at .done and the
// routines have to stay between crunched_place and crunched_end, or they are assembled for the
// wrong addresses. The text still contains __FILE__ and __DATA_START__, which are filled in for
// each program.
const std::string& crunched_prg() {
    // Made on first use: prg_header lives in another file, whose constants may come later.
    static const std::string text = prg_header + decruncher_zero_page + crunched_recent_offsets +
                                    crunched_start + decruncher_macros + crunched_place +
                                    decrunch_loop + crunched_done + decruncher_routines +
                                    crunched_end;
    // The string is a static local, so the returned reference stays valid between calls; whoever
    // fills in the placeholders does so in a string of their own.
    return text;
}

// The text in `on_done` has to define .done and must end in a jump or a return, since gamma_rest
// follows it directly. The loop leaves the stack level there, so an rts goes back to a caller that
// used jsr decrunch. That caller sets zp_in to the crunched data first; Y and the offsets are set
// by the loop. A segment's literal table fills up to 128 bytes from $0100, so the stack in use
// must stay above $017F. The text sets no program counter: the code lands where the including
// program puts it.
std::string decruncher_source(const std::string& on_done) {
    // The macros come before the loop because acme must know a macro before it is called. The
    // variables go last, behind the final rts, where execution cannot run into them. The first
    // piece is made a std::string because two character pointers cannot be added.
    return std::string(decruncher_zero_page) + decruncher_macros + decrunch_loop + on_done +
           decruncher_routines + own_recent_offsets;
}

}  // namespace zarnit::Asm6510
