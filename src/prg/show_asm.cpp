#include "prg/show_asm.h"

#include "prg/asm6510.h"
#include "prg/decruncher_asm.h"

namespace zarnit::Asm6510 {

namespace {

// Memory: the code and the tables below $1000, the crunched pictures and the tune from $1000
// up to $BFFF, the picture on screen in VIC bank 3 (screen RAM $C000, the colour RAM's copy
// $C400, bitmap $E000-$FF3F). All ROMs stay off ($01 = $35), so the hardware vectors at
// $FFFA-$FFFF are ours, and the decruncher's pointers are $02-$0D. FLI's eight screen RAMs
// fill $C000-$DFFF (decrunched with $01 = $34); FLI, MCI and Asslace keep the colour RAM's
// copy at $0400, and MCI and Asslace show their second frame from VIC bank 2 (screen RAM
// $8000, bitmap $A000).
//
// Timing: the raster interrupt on line 255, in the lower border, counts frames. Waiting for
// the count to change leaves the rest of the border and the upper border for changes that
// must not be seen: the display enable bit of $D011 is read at the top of the frame, so a
// screen blanked there shows only border colour from the next frame on, until it is enabled
// again after the new picture and its registers are in place.
const char* const show_head = R"asm(
show_screen = $c000
show_colors = $c400             ; the colour RAM's copy, moved to $d800 before it shows
raster_line = 255

; FLI, MCI and Asslace (shows of them set `extended`): the colour RAM's copy, the kinds of
; the table `kind`, the raster line of FLI's first interrupt and its tables of $D018 and
; $D011 values, one per raster line from line 51.
frame_colors = $0400
kind_fli = 1
kind_asslace = 3
fli_line = $2d
tab18 = $0200
tab11 = $0300

        jmp start
        !text "zs", 5 + extended ; the table: a tag and the layout's version,
        !byte picture_count     ; the number of pictures
        !word data_low          ; and where their five tables start, one after another
)asm";

const std::string show_code = R"asm(
start   sei
        lda #$35                ; all ROMs off, I/O on
        sta $01
        lda #$7f                ; no CIA interrupts
        sta $dc0d
        sta $dd0d
        lda $dc0d
        lda $dd0d
        lda #<irq
        sta $fffe
        lda #>irq
        sta $ffff
        lda #<nmi
        sta $fffa
        lda #>nmi
        sta $fffb
        lda #$0b                ; blank until the first picture is in place
        sta $d011
        lda #raster_line
        sta $d012
        lda #$01
        sta $d01a
        sta $d019
        lda #$ff                ; the keyboard: CIA 1 port A drives its columns
        sta $dc02
        lda #$00
        sta $dc03
        lda $dd02               ; CIA 2 port A chooses the VIC bank
        ora #$03
        sta $dd02
!if has_fli {
)asm" + std::string(fli_line_tables) + R"asm(}
!if has_music {
        lda #music_song
        jsr music_init
}
        cli
        lda #0
        sta picture

next_picture
        jsr wait_frame          ; the frame on screen is complete
!if extended {
        lda #0                  ; the interrupt switches no more frames,
        sta effect
        sei                     ; and FLI's raster code runs no more
        lda #<irq
        sta $fffe
        lda #>irq
        sta $ffff
        lda #raster_line
        sta $d012
        cli
}
        lda #$0b                ; blank from the next frame on, bitmap mode off
        sta $d011
!if extended {
        lda #0                  ; Asslace's sprites off (the border covers them here)
        sta $d015
}
        ldx picture
        lda data_low,x
        sta zp_in
        lda data_high,x
        sta zp_in + 1
!if has_fli {
        lda #$34                ; FLI's screen RAMs fill $D000-$DFFF under the I/O area
        sta $01
}
        jsr decrunch
!if has_fli {
        lda #$35
        sta $01
}
        ldx picture
!if extended {
        lda kind,x
        beq .plain
        ldx #0                  ; FLI, MCI and Asslace keep their colours at $0400
.frame_colors
        lda frame_colors,x
        sta $d800,x
        lda frame_colors + $100,x
        sta $d900,x
        lda frame_colors + $200,x
        sta $da00,x
        lda frame_colors + $300,x
        sta $db00,x
        inx
        bne .frame_colors
        beq .placed
.plain
}
        lda control,x
        and #$10
        beq .placed             ; hires takes its colours from screen RAM alone
        ldx #0
.colors lda show_colors,x
        sta $d800,x
        lda show_colors + $100,x
        sta $d900,x
        lda show_colors + $200,x
        sta $da00,x
        lda show_colors + $300,x
        sta $db00,x
        inx
        bne .colors
.placed jsr wait_frame
        ldx picture
        lda border,x
        sta $d020
        lda background,x
        sta $d021
        lda control,x
        sta $d016
        lda #$08                ; screen RAM at bank + $0000, bitmap at bank + $2000
        sta $d018
        lda $dd00               ; VIC bank 3
        and #$fc
        sta $dd00
!if extended {
        lda kind,x
        beq .display
        jsr start_effect        ; the interrupt turns the display on in the border
        jmp .again
.display
}
        lda #$3b                ; bitmap mode, display on, 25 rows, scroll 3
        sta $d011
.again  lda #<hold_frames
        sta count
        lda #>hold_frames
        sta count + 1
        lda #0                  ; a key held from before counts once it is let go
        sta key_up
.hold   jsr wait_frame
        jsr key_down
        beq .up
        lda key_up
        bne .advance
        beq .count
.up     lda #1
        sta key_up
.count  lda count
        bne +
        dec count + 1
+       dec count
        lda count
        ora count + 1
        bne .hold
.advance
!if picture_count = 1 {
        jmp .again              ; one picture stays
} else {
        ldx picture
        inx
        cpx #picture_count
        bne +
        ldx #0
+       stx picture
        jmp next_picture
}

; Returns right after the raster interrupt: the beam is in the lower border.
wait_frame
        lda frames
-       cmp frames
        beq -
        rts

; Z is clear while a key is held.
key_down
        lda #$00
        sta $dc00
        lda $dc01
        cmp #$ff
        rts

irq     pha
        txa
        pha
        tya
        pha
!if has_fli {
        lda $01                 ; I/O on, also while FLI's screen RAMs are filled
        sta saved_01
        lda #$35
        sta $01
}
        lda #$01
        sta $d019
        inc frames
!if extended {
        lda effect
        beq +
        jsr switch_frame
+
}
!if has_music {
        jsr music_play
}
!if has_asslace {
        lda effect              ; Asslace's sprites through the next frame
        cmp #kind_asslace
        bne +
        jsr asslace_frame
+
}
!if has_fli {
        lda saved_01
        sta $01
}
        pla
        tay
        pla
        tax
        pla
nmi     rti

frames  !byte 0
picture !byte 0
count   !word 0
key_up  !byte 0

!if extended {
effect  !byte 0                 ; the kind of the picture on screen while it is shown, or 0
effect_picture
        !byte 0
shown_frame
        !byte 0                 ; MCI and Asslace: 0 frame 1, 1 frame 2
saved_01
        !byte 0
fli_x   !byte 0
fli_y   !byte 0

; Called on line 255 with the picture's kind in A: arms FLI's raster code for the next
; frame, or shows the other frame of MCI and Asslace (the bank, the background and $D016
; change in the lower border).
switch_frame
!if has_fli {
        cmp #kind_fli
        bne .flip
        lda #fli_line
        sta $d012
        lda #<fli_irq0
        sta $fffe
        lda #>fli_irq0
        sta $ffff
        rts
}
.flip   ldx effect_picture
        lda shown_frame
        eor #1
        sta shown_frame
        bne .frame2
        lda $dd00               ; frame 1: VIC bank 3
        and #$fc
        sta $dd00
        lda background,x
        sta $d021
        lda control,x
        sta $d016
        jmp .frame_on
.frame2 lda $dd00               ; frame 2: VIC bank 2
        and #$fc
        ora #$01
        sta $dd00
        lda background2,x
        sta $d021
        lda control2,x
        sta $d016
.frame_on
        lda #$3b
        sta $d011
        rts

; The picture X of kind A is in place with the display still blank: the next interrupt
; starts its frames. Asslace's sprites go on now, under the border.
start_effect
        stx effect_picture
        ldy #1                  ; the first switch shows frame 1
        sty shown_frame
        cmp #kind_asslace
        bne +
        ldy #%01111111          ; sprites 0-6 on, double width
        sty $d015
        sty $d01d
        ldy #%11100000          ; X bit 8 of sprites 5-7
        sty $d010
        ldy #0                  ; black dots
!for .s, 0, 6 {
        sty $d027 + .s
        lda #<($18 - 3 + 48 * .s)
        sta $d000 + .s * 2
}
        lda #kind_asslace
+       sta effect
        rts
}

!if has_fli {
; FLI's raster code (PAL, 63 cycles a line), as in FLI's display program: fli_irq0 on line
; 45 arms fli_irq1 for the next line and waits in NOPs, so that fli_irq1 arrives with at
; most one cycle of jitter; fli_irq1 removes that cycle, makes line 51 a bad line and then
; forces one on every further picture line while it switches the screen RAM. Both lie in one
; page, so that switching between them writes only the low byte of the vector, and the loop
; crosses no page. At its end the show's interrupt on line 255 comes back.
        !align 255, 0
fli_irq0
        pha
        stx fli_x
        sty fli_y
        dec $d019
        inc $d012               ; next interrupt one line later
        lda #<fli_irq1
        sta $fffe
        cli
        nop                     ; fli_irq1 arrives during these
)asm" + std::string(fli_interrupt_nops) + R"asm(
fli_irq1
)asm" + fli_first_bad_line + R"asm(        lda #fli_line
        sta $d012
        lda #<fli_irq0
        sta $fffe
)asm" + fli_line_loop + R"asm(        lda #$38                ; scroll 0, and 25 rows: the lower border closes on line
        sta $d011               ; 251, as a frame blanked after this one needs
        lda #raster_line
        sta $d012
        lda #<irq
        sta $fffe
        lda #>irq
        sta $ffff
        ldx fli_x
        ldy fli_y
        pla
        rti
!if >fli_irq0 != >* {
        !error "FLI's raster code crosses a page"
}
}

)asm";

const char* const show_decrunch_done = R"asm(.done   rts
)asm";

// Asslace's sprites through one frame, entered from the interrupt on line 255 right after
// the switch to the frame: the bands of the display program's raster code, then a wait for
// the lower border, so that the show's own code runs there.
const char* const show_asslace_frames = R"asm(
asslace_frame
        lda shown_frame
        bne +
        jmp asslace_frame1
+       jmp asslace_frame2
asslace_frame1
        +frame_sprites $c400, $8400, 0
        +wait_line 251
        rts
asslace_frame2
        +frame_sprites $8400, $c400, 1
        +wait_line 251
        rts
!if * > asslace_code_end {
        !error "Asslace's sprite code runs into the second frame's bitmap"
}
)asm";

}  // namespace

std::string show_routine() {
    // The decruncher's zero page pointers come before the code that sets them.
    return std::string(show_head) + decruncher_source(show_decrunch_done) + show_code;
}

std::string show_asslace_routine() {
    return asslace_sprite_macros() + show_asslace_frames;
}

}  // namespace zarnit::Asm6510
