#include "prg/show_asm.h"

#include "prg/decruncher_asm.h"

namespace zarnit::Asm6510 {

namespace {

// Memory: the code and the tables below $1000, the crunched pictures and the tune from $1000
// up to $BFFF, the picture on screen in VIC bank 3 (screen RAM $C000, the colour RAM's copy
// $C400, bitmap $E000-$FF3F). All ROMs stay off ($01 = $35), so the hardware vectors at
// $FFFA-$FFFF are ours, and the decruncher's pointers are $02-$0D.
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

        jmp start
        !text "zs", 1           ; the table: a tag and the layout's version,
        !byte picture_count     ; the number of pictures
        !word data_low          ; and where their five tables start, one after another
)asm";

const char* const show_code = R"asm(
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
!if has_music {
        lda #music_song
        jsr music_init
}
        cli
        lda #0
        sta picture

next_picture
        jsr wait_frame          ; the frame on screen is complete
        lda #$0b                ; blank from the next frame on, bitmap mode off
        sta $d011
        ldx picture
        lda data_low,x
        sta zp_in
        lda data_high,x
        sta zp_in + 1
        jsr decrunch
        ldx picture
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
        lda #$01
        sta $d019
        inc frames
!if has_music {
        jsr music_play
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

)asm";

const char* const show_decrunch_done = R"asm(.done   rts
)asm";

}  // namespace

std::string show_routine() {
    // The decruncher's zero page pointers come before the code that sets them.
    return std::string(show_head) + decruncher_source(show_decrunch_done) + show_code;
}

}  // namespace zarnit::Asm6510
