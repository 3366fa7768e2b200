#include "prg/decruncher_asm.h"

#include "prg/asm6510.h"

namespace zarnit::Asm6510 {

namespace {

// The decruncher's zero page pointers, its macros and its code, which other programs share.
const char* const decruncher_zero_page = R"asm(
zp_in   = $02                   ; the next crunched byte
zp_out  = $04                   ; the next byte to fill
zp_from = $06                   ; the source of a copy
zp_len  = $08                   ; a code's value, 16 bits
zp_off  = $0a                   ; the last offset less one
zp_bits = $0c                   ; the byte of flag bits, a marker bit behind the unread ones
zp_keep = $0d                   ; A while a byte of flags loads

)asm";

const char* const decruncher_macros = R"asm(; The next bit of the stream into the carry.
!macro next_bit {
        asl zp_bits
        bne .has_bit
        jsr load_bits
.has_bit
}

; An Elias gamma code: a flag of 1 ends it, a flag of 0 brings one more bit. The low byte
; comes back in A, the high byte in zp_len + 1. The first flag is read here: most codes are 1.
!macro gamma {
        lda #1
        sty zp_len + 1
        +next_bit
        bcs .is_one
        jsr gamma_rest
.is_one
}

)asm";

// The decrunch loop up to its end, ".done", which the program that holds it supplies.
const char* const decrunch_loop = R"asm(decrunch
        ldy #0                  ; Y is 0 between copies
.segment
        jsr next_byte           ; the segment's address, high byte first; 0 ends the data
        tax
        bne +
        jmp .done
+       stx zp_out + 1
        jsr next_byte
        sta zp_out
        lda #$80                ; no flag bits yet
        sta zp_bits
        sty zp_off              ; the last offset is 1
        sty zp_off + 1
.literals
        +gamma                  ; a literal run: its length, then its bytes
        ldx zp_len + 1
        bne .long_literals
        tax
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
+       tya
        ldy #0
        clc
        adc zp_out
        sta zp_out
        bcc .literals_done
        inc zp_out + 1
.literals_done
        +next_bit               ; 0: a match at the last offset, 1: at a new one
        bcs .new
        +gamma
        jmp .match
.long_literals
        sta zp_len
        lda zp_in
        sta zp_from
        lda zp_in + 1
        sta zp_from + 1
        jsr copy
        lda zp_from
        sta zp_in
        lda zp_from + 1
        sta zp_in + 1
        jmp .literals_done
.after_match
        +next_bit               ; 0: a literal run, 1: a match at a new offset
        bcc .literals
.new    +gamma                  ; the offset's high part plus one, or the end code
        ldx zp_len + 1
        bne .wide_offset
        cmp #16
        bcs .wide_offset
        +next_bit               ; its four low bits shift in behind it, within A
        rol
        +next_bit
        rol
        +next_bit
        rol
        +next_bit
        rol
        sbc #16 - 1             ; less the 16 that the high part's plus one became (C is 0)
        sta zp_off
        stx zp_off + 1
        jmp .length
.wide_offset
        cpx #$20
        bcc +
        jmp .segment
+       +next_bit               ; the same in 16 bits
        rol
        rol zp_len + 1
        +next_bit
        rol
        rol zp_len + 1
        +next_bit
        rol
        rol zp_len + 1
        +next_bit
        rol
        rol zp_len + 1
        sec                     ; less the 16 that the high part's plus one became
        sbc #16
        sta zp_off
        lda zp_len + 1
        sbc #0
        sta zp_off + 1
.length +gamma                  ; the length less one
        clc
        adc #1
        bcc .match
        inc zp_len + 1
.match  tax                     ; A: the length's low byte
        clc                     ; the source: zp_out - zp_off - 1
        lda zp_out
        sbc zp_off
        sta zp_from
        lda zp_out + 1
        sbc zp_off + 1
        sta zp_from + 1
        lda zp_len + 1
        bne .long_match
.copy   lda (zp_from),y
        sta (zp_out),y
        iny
        dex
        bne .copy
        tya
        ldy #0
        clc
        adc zp_out
        sta zp_out
        bcc +
        inc zp_out + 1
+       jmp .after_match
.long_match
        stx zp_len
        jsr copy
        jmp .after_match
)asm";

// The routines that the loop calls.
const char* const decruncher_routines = R"asm(
; The rest of a gamma code after a first flag of 0: a bit, then the next flag.
gamma_rest
        +next_bit
        rol
        bcs .wide
        +next_bit
        bcc gamma_rest
        rts
.wide   rol zp_len + 1          ; past 8 bits: on in 16
.flag16 +next_bit
        bcs .end
        +next_bit
        rol
        rol zp_len + 1
        bcc .flag16
.end    rts

; Copies zp_len bytes (256-65535, in order, so that a copy may repeat its own bytes) from
; zp_from to zp_out and moves both on. The partial page goes first: the pointers step back
; by 256 - n so that Y counts up from 256 - n to 0.
copy    lda zp_len
        beq .pages
        clc
        adc zp_from
        sta zp_from
        bcs +
        dec zp_from + 1
+       lda zp_len
        clc
        adc zp_out
        sta zp_out
        bcs +
        dec zp_out + 1
+       lda #0
        sec
        sbc zp_len
        tay
.part   lda (zp_from),y
        sta (zp_out),y
        iny
        bne .part
        inc zp_from + 1
        inc zp_out + 1
.pages  ldx zp_len + 1
.page   lda (zp_from),y
        sta (zp_out),y
        iny
        bne .page
        inc zp_from + 1
        inc zp_out + 1
        dex
        bne .page
        rts

; The byte of flags runs out when only its marker is left. A is kept.
load_bits
        sta zp_keep
        jsr next_byte
        sec
        rol
        sta zp_bits
        lda zp_keep
        rts

next_byte
        lda (zp_in),y
        inc zp_in
        bne +
        inc zp_in + 1
+       rts
)asm";

// The crunched program: the BASIC line, then at $080D a jump over the table that tells where
// the crunched data lies, the start-up that moves the data and the decruncher into place,
// the decruncher and the data. The decruncher fills the display program's memory image
// (code and data, as the plain program loads them) segment by segment, forward, and starts
// it at $080D as the SYS of its own BASIC line would.
//
// Memory while it works: the decruncher runs at $0400-$05FF (the text screen, switched off
// until the display program shows its picture), its pointers are $02-$0D in zero page, and
// the crunched data ends at __DATA_START__ + its size, above the memory it fills but for the
// few bytes that the cruncher's margin lets it read before they are written. Interrupts are
// off and the BASIC ROM is switched out, so that the picture may fill $A000-$BFFF.
const char* const crunched_start = R"asm(decruncher = $0400
data_start = __DATA_START__
data_size = data_end - data_load

        jmp start
        !text "zc", 1           ; the table: a tag and the format's version,
        !word data_start        ; where the data is moved,
        !word data_load         ; where it is loaded
        !word data_end          ; and where it ends

start   sei
        lda #$36                ; BASIC ROM off, KERNAL and I/O on
        sta $01
        lda #$0b                ; the screen off while the memory fills
        sta $d011
        ldx #0                  ; two pages, whatever follows the decruncher too
.place  lda decruncher_load,x
        sta decruncher,x
        lda decruncher_load + $100,x
        sta decruncher + $100,x
        inx
        bne .place

; The data moves up to data_start from its last byte down, as the two places may overlap;
; the pointers start at the last page, partial or whole.
        lda #<(data_load + (data_size & $ff00))
        sta zp_from
        lda #>(data_load + (data_size & $ff00))
        sta zp_from + 1
        lda #<(data_start + (data_size & $ff00))
        sta zp_out
        lda #>(data_start + (data_size & $ff00))
        sta zp_out + 1
        ldx #>data_size
        ldy #<data_size
        beq .next
.move   dey
        lda (zp_from),y
        sta (zp_out),y
        tya
        bne .move
.next   txa
        beq .moved
        dex
        dec zp_from + 1
        dec zp_out + 1
        jmp .move
.moved  lda #<data_start
        sta zp_in
        lda #>data_start
        sta zp_in + 1
        jmp decrunch

)asm";

const char* const crunched_place = R"asm(decruncher_load
!pseudopc decruncher {
)asm";

const char* const crunched_done =
    R"asm(.done   lda #$37                ; the ROMs back, as the display program finds them after SYS
        sta $01
        cli
        jmp $080d
)asm";

const char* const crunched_end = R"asm(}
decruncher_size = * - decruncher_load
!if decruncher_size > $200 {
        !error "the decruncher is longer than its copy loop"
}

data_load
!binary "__FILE__-crunched.bin"
data_end
)asm";

}  // namespace

const std::string& crunched_prg() {
    // Made on first use: prg_header lives in another file, whose constants may come later.
    static const std::string text = prg_header + decruncher_zero_page + crunched_start +
                                    decruncher_macros + crunched_place + decrunch_loop +
                                    crunched_done + decruncher_routines + crunched_end;
    return text;
}

std::string decruncher_source(const std::string& on_done) {
    return std::string(decruncher_zero_page) + decruncher_macros + decrunch_loop + on_done +
           decruncher_routines;
}

}  // namespace zarnit::Asm6510
