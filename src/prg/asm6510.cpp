#include "prg/asm6510.h"

#include "formats/raw_layout.h"

namespace zarnit::Asm6510 {

namespace {

// The routines below are entered at $080D by the SYS of the header's BASIC line. Where a
// routine copies the colour RAM image, one index runs 0, 255, 254 ... 1 over the four pages.

const char* const hires_routine = R"asm(
; Hires bitmap: VIC bank $4000-$7fff, screen RAM $5000, bitmap $6000.
        lda #$3b                ; bitmap mode, display on, 25 rows, scroll 3
        sta $d011
        lda #$16                ; VIC bank $4000
        sta $dd00
        lda #$48                ; screen RAM at bank + $1000, bitmap at bank + $2000
        sta $d018
        lda #__BORDERCOLOR__
        sta $d020
        sta $d021               ; hires takes its two colours from screen RAM
.forever
        jmp .forever

*= $5000
!binary "__FILE__-v.bin"
*= $6000
!binary "__FILE__.bin"
)asm";

// The raster code in "-swap.a" is a chain of interrupt handlers: each loads the sprite
// registers of one set of sprites, arms the raster line and the address of the next handler
// and leaves through `return`. The system's interrupt entry has pushed A, X and Y.
const char* const sprite_overlay_routine = R"asm(
; Hires bitmap with overlay sprites re-used down the screen by raster interrupts.
; Sprite shapes $4000, screen RAM $5000 (sprite pointers $53f8), bitmap $6000.
NORMAL = 0
NOSPRITES = 1
ONLYSPRITES = 2
MODE = NORMAL                   ; NOSPRITES: bitmap alone; ONLYSPRITES: sprites alone

sprite_ptrs = $53f8

!if MODE = ONLYSPRITES {
        lda #$1b                ; text mode: the cleared memory shows nothing
        sta $d011
        lda #$00                ; clear $5000-$7fff
        sta $fb
        lda #$50
        sta $fc
        lda #0
        tay
.clear  sta ($fb),y
        iny
        bne .clear
        inc $fc
        ldx $fc
        cpx #$80
        bne .clear
} else {
        lda #$3b                ; bitmap mode, display on, 25 rows, scroll 3
        sta $d011
}
        lda #$16                ; VIC bank $4000
        sta $dd00
        lda #$48                ; screen RAM at bank + $1000, bitmap at bank + $2000
        sta $d018
        lda #__BORDERCOLOR__
        sta $d020
        sta $d021
!if MODE != NOSPRITES {
        lda #$ff                ; all eight sprites on
        sta $d015
}

_multiplexer
        lda #$7f                ; no CIA interrupts, only the raster interrupt
        sta $dc0d
        sta $dd0d
        sei
        lda #<swap_start
        sta $0314
        lda #>swap_start
        sta $0315
        lda #$f1
        sta $d01a
        lda $dc0d               ; clear pending CIA interrupts
        lda $dd0d
        asl $d019
        cli
.forever
        jmp .forever

; The common exit of the raster handlers.
return
        lda #1
        sta $d019
        pla
        tay
        pla
        tax
        pla
        rti

swap_start
!src "__FILE__-swap.a"

*= $4000
!binary "__FILE__-sprites.bin"
*= $5000
!binary "__FILE__-v.bin"
*= $6000
!binary "__FILE__.bin"
)asm";

const char* const multicolor_routine = R"asm(
; Multicolor bitmap: colour RAM image $2000, screen RAM $4000, bitmap $6000.
        lda $d016               ; multicolor on
        ora #$10
        sta $d016
        lda #$bb                ; bitmap mode, display on, 25 rows, scroll 3
        sta $d011
        lda #$16                ; VIC bank $4000
        sta $dd00
        lda #$08                ; screen RAM at bank + $0000, bitmap at bank + $2000
        sta $d018
        lda #__BORDERCOLOR__
        sta $d020
        lda #__BGCOLOR__
        sta $d021
        ldx #0
.copy   lda $2000,x
        sta $d800,x
        lda $2100,x
        sta $d900,x
        lda $2200,x
        sta $da00,x
        lda $2300,x
        sta $db00,x
        dex
        bne .copy
.forever
        jmp .forever

*= $2000
!bin "__FILE__-c.bin"
*= $4000
!bin "__FILE__-v.bin"
*= $6000
!bin "__FILE__.bin"
)asm";

// Both frames are switched below the picture, on raster line $ff. Each frame has its own
// background colour, set at its switch. After a switch the loop waits for the raster to
// leave line $ff, or the next wait would end on the same line and frame 1 would last one
// line.
const char* const mci_routine = R"asm(
; MCI: two multicolor frames shown in turn, frame 2 one pixel to the right.
; Shared colour RAM image $2000; frame 1 in bank $4000, frame 2 in bank $8000.
        lda #$7f                ; stop the system timer interrupt
        sta $dc0d
        lda $dc0d
        lda $d016               ; multicolor on
        ora #$10
        sta $d016
        lda #$bb                ; bitmap mode, display on, 25 rows, scroll 3
        sta $d011
        lda #$08                ; screen RAM at bank start, bitmap at bank + $2000
        sta $d018
        lda #__BORDERCOLOR__
        sta $d020
        lda #__BGCOLOR__
        sta $d021
        ldx #0
.copy   lda $2000,x
        sta $d800,x
        lda $2100,x
        sta $d900,x
        lda $2200,x
        sta $da00,x
        lda $2300,x
        sta $db00,x
        dex
        bne .copy

.frames
        lda #$ff
.wait1  cmp $d012
        bne .wait1
        lda #$16                ; frame 1: bank $4000, horizontal scroll 0
        sta $dd00
        lda #__BGCOLOR1__
        sta $d021
        lda $d016
        and #%11111000
        sta $d016
.leave1 lda $d012
        cmp #$ff
        beq .leave1

        lda #$ff
.wait2  cmp $d012
        bne .wait2
        lda #$15                ; frame 2: bank $8000, horizontal scroll 1
        sta $dd00
        lda #__BGCOLOR2__
        sta $d021
        lda $d016
        and #%11111000
        ora #1
        sta $d016
.leave2 lda $d012
        cmp #$ff
        beq .leave2
        jmp .frames

*= $2000
!bin "__FILE__-c.bin"
*= $4000
!bin "__FILE__1-v.bin"
*= $6000
!bin "__FILE__1.bin"
*= $8000
!bin "__FILE__2-v.bin"
*= $a000
!bin "__FILE__2.bin"
)asm";

// Seven double-width sprites (48 pixels each) span the 320-pixel picture and are moved down
// in ten bands of 21 lines. Shape B is the inverse of shape A, so a dot that covers a pixel
// in one frame leaves it free in the other. Every row of a shape is three equal bytes, $55 or
// $AA; as 21 rows is an odd number, each band needs the rows the other way round, so the
// shape's rows are rewritten behind the beam: once a band has fetched a row, the row gets
// the next band's bytes. The X positions never change; the Y positions of the next band go
// in while the current one is shown. No store has to hit a given raster line: each step waits
// for "its line or later" and has ten lines to finish, bad lines included.
const char* const asslace_raster_macros =
    R"asm(; Waits for raster line .line or a later one (lines below 256).
!macro wait_line .line {
-       lda $d012
        cmp #.line
        bcc -
}

; Rows .first to .last of the shape at .shape as band .band shows them: in frame 1 picture
; row 21 * .band + r has $55 when it is even; .invert says frame 2 (the inverse).
!macro band_rows .shape, .band, .first, .last, .invert {
        lda #$55 + $55 * .invert
        ldx #$aa - $55 * .invert
        !for .r, .first, .last {
        !if ((21 * .band + .r) & 1) = 0 {
        sta .shape + 3 * .r
        sta .shape + 3 * .r + 1
        sta .shape + 3 * .r + 2
        } else {
        stx .shape + 3 * .r
        stx .shape + 3 * .r + 1
        stx .shape + 3 * .r + 2
        }
        }
}

; Band .band (1-9) starts on raster line $33 + 21 * .band: the VIC-II compares the Y
; positions on the line before. Rows 0-10 of band .band - 1 are fetched by the end of line
; $32 + 21 * .band - 11, rows 11-20 by the end of line $32 + 21 * .band - 1; band .band
; fetches its row 0 at the end of line $32 + 21 * .band, row 11 eleven lines later.
!macro next_band .shape, .band, .invert {
        +wait_line $32 + 21 * .band - 9
        ldy #$32 + 21 * .band
        !for .s, 0, 6 {
        sty $d001 + .s * 2
        }
        +band_rows .shape, .band, 0, 10, .invert
        +wait_line $32 + 21 * .band + 1
        +band_rows .shape, .band, 11, 20, .invert
}

; One frame's sprites, entered on raster line $ff of the frame before, right after the
; switch to this frame's bank: the other bank's shape is no longer fetched and gets its first
; band's rows back; band 0's Y positions go in (the last band is still being shown, so they
; take effect on the next frame); then bands 1-9 of this frame.
!macro frame_sprites .shape, .other, .invert {
        +band_rows .other, 0, 0, 20, 1 - .invert
        ldy #$32
        !for .s, 0, 6 {
        sty $d001 + .s * 2
        }
-       bit $d011               ; wait for the next frame: line 256, then line 0
        bpl -
-       bit $d011
        bmi -
        !for .band, 1, 9 {
        +next_band .shape, .band, .invert
        }
}

)asm";

const char* const asslace_head = R"asm(
; Asslace: two multicolor frames shown in turn, each under a checkerboard sprite layer.
; Shared colour RAM image $2000; frame 1 in bank $4000, frame 2 in bank $8000.
!macro SpriteLine .bits {
        !by .bits >> 16, (.bits >> 8) & 255, .bits & 255
}

)asm";

const char* const asslace_body =
    R"asm(        lda #$7f                ; stop the system timer interrupt
        sta $dc0d
        lda $dc0d
        lda $d016               ; multicolor on
        ora #$10
        sta $d016
        lda #$bb                ; bitmap mode, display on, 25 rows, scroll 3
        sta $d011
        lda #$08                ; screen RAM at bank start, bitmap at bank + $2000
        sta $d018
        lda #__BORDERCOLOR__
        sta $d020
        lda #__BGCOLOR__
        sta $d021
        lda #%01111111          ; sprites 0-6 on, double width
        sta $d015
        sta $d01d
        lda #%11100000          ; X bit 8 of sprites 5-7
        sta $d010
        ldx #6
.sprites
        lda #$10                ; the shape at bank + $400: A in frame 1, B in frame 2
        sta $43f8,x
        sta $83f8,x
        lda #0                  ; black dots
        sta $d027,x
        dex
        bpl .sprites
        !for .s, 0, 6 {
        lda #<($18 - 3 + 48 * .s)
        sta $d000 + .s * 2
        }
        ldx #0
.copy   lda $2000,x
        sta $d800,x
        lda $2100,x
        sta $d900,x
        lda $2200,x
        sta $da00,x
        lda $2300,x
        sta $db00,x
        dex
        bne .copy

; Line $ff is no bad line and leaves 44 cycles to the processor, so the wait cannot miss it.
.frames
        lda #$ff
.wait1  cmp $d012
        bne .wait1
        lda #$16                ; frame 1: bank $4000
        sta $dd00
        lda #__BGCOLOR1__
        sta $d021
        jsr frame1
        lda #$ff
.wait2  cmp $d012
        bne .wait2
        lda #$15                ; frame 2: bank $8000
        sta $dd00
        lda #__BGCOLOR2__
        sta $d021
        jsr frame2
        jmp .frames

; The two frames' sprite code ends below $2000.
frame1
        +frame_sprites $4400, $8400, 0
        rts
frame2
        +frame_sprites $8400, $4400, 1
        rts
!if * > $2000 {
        !error "the sprite code runs into the colour RAM image"
}

*= $2000
!bin "__FILE__-c.bin"
*= $4000
!bin "__FILE__1-v.bin"
*= $4400                        ; shape A
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        !by 0
*= $6000
!bin "__FILE__1.bin"
*= $8000
!bin "__FILE__2-v.bin"
*= $8400                        ; shape B, the inverse of A
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        +SpriteLine %.#.#.#.#.#.#.#.#.#.#.#.#
        +SpriteLine %#.#.#.#.#.#.#.#.#.#.#.#.
        !by 0
*= $a000
!bin "__FILE__2.bin"
)asm";

}  // namespace

const char* const fli_interrupt_nops = R"asm(        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        nop
)asm";
const char* const fli_first_bad_line = R"asm(        nop
        nop
        lda #$09                ; screen RAM 0, scroll 3: raster line 51 is the first bad line
        sta $d018
        lda #$3b
        sta $d011
        pla                     ; drop this interrupt's status and return address
        pla
        pla
        dec $d019
)asm";
const char* const fli_line_loop = R"asm(        lda $d012               ; one cycle more when the line has just changed
        cmp $d012
        beq .stable
.stable ldy #37                 ; three raster lines (189 cycles) before line 51
.lines  dey
        bne .lines
        bit $fe
        ldx #$0f
.delay  dex
        bne .delay
.fli    inx                     ; 2
        lda tab18,x             ; 4
        sta $d018               ; 4
        lda tab11,x             ; 4
        sta $d011               ; 4
        cpx #199                ; 2
        bne .fli                ; 3
)asm";
const char* const fli_line_tables = R"asm(        ldx #0
.tables txa                     ; tab18: $08, $18 ... $78 over and over
        asl
        asl
        asl
        asl
        and #$70
        ora #$08
        sta tab18,x
        txa                     ; tab11: $3b ... $3f, $38 ... $3f over and over
        clc
        adc #3
        and #$07
        ora #$38
        sta tab11,x
        inx
        bne .tables
)asm";

namespace {

// FLI on a PAL machine (63 cycles a raster line). irq0 at line 45 arms irq1 for the next
// line and waits in NOPs, so irq1 arrives with at most one cycle of jitter; irq1 removes that
// cycle, makes raster line 51 (picture line 0) an ordinary bad line with vertical scroll 3,
// waits past it and starts the loop, which forces a bad line on each further picture line by
// setting the vertical scroll to the raster line's low three bits, and switches the screen RAM
// with it. Each pass of the loop takes 23 cycles, plus the VIC-II's 40 cycles of colour fetch.
// The store to $D011 comes late in the line, so the VIC-II reads $FF as screen RAM in the
// three leftmost columns, and as colour RAM the low nibble of the next opcode (cpx: black).
// The VIC-II starts no bad line below raster line 247, so picture lines 197-199 keep the
// colours of line 196.
// Both tables start on a page so that no indexed load crosses a page; irq0 and irq1 lie in
// one page, so switching between them writes only the low byte of the vector.
const std::string fli_routine = std::string(R"asm(
; FLI: bitmap $6000, eight screen RAMs $4000-$5fff, colour RAM image $3c00.
; Runs with the ROMs switched off, on its own IRQ and NMI vectors.
        jmp start

tab18 = $0e00                   ; $d018 for each line: screen RAM (line AND 7)
tab11 = $0f00                   ; $d011 for each line: vertical scroll (raster line AND 7)

*= $1000
irq0
        pha
        dec $d019
        inc $d012               ; next interrupt one line later
        lda #<irq1
        sta $fffe
        cli
        nop                     ; irq1 arrives during these
)asm") +
                                 fli_interrupt_nops + "\nirq1\n" + fli_first_bad_line + R"asm(        lda #$2d
        sta $d012
        lda #<irq0
        sta $fffe
)asm" +
                                 fli_line_loop + R"asm(        lda #$30                ; 24 rows: opens the upper and lower border
        sta $d011
        pla
        rti

nmi
        rti

start
        sei
        lda #$35                ; ROMs off, I/O on
        sta $01
        lda #$7f
        sta $dc0d
        lda $dc0d
        lda #$2b                ; display off until the first interrupt
        sta $d011
        lda #$2d
        sta $d012
        lda #$18
        sta $d016
        lda #$09
        sta $d018
        lda #$96                ; VIC bank $4000
        sta $dd00
        lda #__BORDERCOLOR__
        sta $d020
        lda #__BGCOLOR__
        sta $d021
        lda #0
        sta $d015
        ldx #0
.copy   lda $3c00,x
        sta $d800,x
        lda $3d00,x
        sta $d900,x
        lda $3e00,x
        sta $da00,x
        lda $3f00,x
        sta $db00,x
        dex
        bne .copy
        lda #<irq0
        sta $fffe
        lda #>irq0
        sta $ffff
        lda #<nmi
        sta $fffa
        lda #>nmi
        sta $fffb
        lda #$01
        sta $d01a
)asm" + fli_line_tables + R"asm(        dec $d019
        cli
.forever
        jmp .forever

*= $3c00
!binary "__FILE__-c.bin"
*= $4000
!binary "__FILE__-v.bin"
*= $6000
!binary "__FILE__.bin"
)asm";

// The I/O registers start at $D000: a program loaded there would write into the chips.
constexpr int io_area = 0xd000;

}  // namespace

std::string asslace_sprite_macros() {
    return asslace_raster_macros;
}

const std::string prg_header = R"asm(; Commodore 64 display program, for the acme cross-assembler.

!macro basic_header {
        ; 239 SYS 2061: link to $080b, line number 239, SYS, "2061", end of line, end of program
        !byte $0b, $08, $ef, $00, $9e, $32, $30, $36, $31, $00, $00, $00
}

!to "__FILE__.prg", cbm

*= $0801
        +basic_header
)asm";

const std::string multicolor_prg = prg_header + multicolor_routine;
const std::string sprite_overlay_prg = prg_header + sprite_overlay_routine;
const std::string hires_prg = prg_header + hires_routine;
const std::string fli_prg = prg_header + fli_routine;
const std::string mci_prg = prg_header + mci_routine;
const std::string asslace_prg = prg_header + asslace_head + asslace_raster_macros + asslace_body;

const prg_template& get_template(prg_kind kind) {
    using enum raw_part;
    // zarnit's raw files, loaded where each routine shows them.
    auto one = [](raw_layout layout, raw_part part) { return raw_suffix(layout, part); };
    auto two = [](raw_part part, int frame) {
        return raw_suffix(raw_layout::two_frames, part, frame);
    };
    static const prg_template multicolor{
        multicolor_prg,
        {{one(raw_layout::color_ram, color_ram), 0x2000, 0x2000},
         {one(raw_layout::color_ram, screen), 0x4000, 0x2000},
         {one(raw_layout::color_ram, bitmap), 0x6000, io_area - 0x6000}}};
    static const prg_template sprite_overlay{
        sprite_overlay_prg,
        {{overlay_sprites_suffix, 0x4000, 0x1000},
         {one(raw_layout::hires, screen), 0x5000, 0x1000},
         {one(raw_layout::hires, bitmap), 0x6000, io_area - 0x6000}}};
    static const prg_template hires{hires_prg,
                                    {{one(raw_layout::hires, screen), 0x5000, 0x1000},
                                     {one(raw_layout::hires, bitmap), 0x6000, io_area - 0x6000}}};
    static const prg_template fli{fli_prg,
                                  {{one(raw_layout::color_ram, color_ram), 0x3c00, 0x0400},
                                   {one(raw_layout::color_ram, screen), 0x4000, 0x2000},
                                   {one(raw_layout::color_ram, bitmap), 0x6000, io_area - 0x6000}}};
    static const prg_template mci{mci_prg,
                                  {{two(color_ram, 0), 0x2000, 0x2000},
                                   {two(screen, 0), 0x4000, 0x2000},
                                   {two(bitmap, 0), 0x6000, 0x2000},
                                   {two(screen, 1), 0x8000, 0x2000},
                                   {two(bitmap, 1), 0xa000, io_area - 0xa000}}};
    // The sprite shapes lie right behind each frame's screen RAM, at $4400 and $8400.
    static const prg_template asslace{asslace_prg,
                                      {{two(color_ram, 0), 0x2000, 0x2000},
                                       {two(screen, 0), 0x4000, 0x0400},
                                       {two(bitmap, 0), 0x6000, 0x2000},
                                       {two(screen, 1), 0x8000, 0x0400},
                                       {two(bitmap, 1), 0xa000, io_area - 0xa000}}};
    switch (kind) {
        case prg_kind::multicolor:
            return multicolor;
        case prg_kind::sprite_overlay:
            return sprite_overlay;
        case prg_kind::hires:
            return hires;
        case prg_kind::fli:
            return fli;
        case prg_kind::mci:
            return mci;
        case prg_kind::asslace:
            return asslace;
    }
    return hires;
}

}  // namespace zarnit::Asm6510
