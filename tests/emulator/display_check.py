#!/usr/bin/env python3
"""Runs zarnit's display program of a picture in a cycle-exact PAL C64 (VICE's x64sc, under
xvfb-run, with the stand-in ROMs of this folder) and compares two consecutive frames with
zarnit-view's render of the same data files, pixel for pixel.

usage: display_check.py --zarnit EXE --view EXE [--fit EXE] [--acme EXE] [--frame N]
                        [--sets N] [--crunched] [--keep DIR] PICTURE MODE [MORE ZARNIT OPTIONS]
       display_check.py --show EXE --view EXE --fit EXE [--acme EXE] [--step N] [--span N]
                        [--counter] [--keep DIR] PICTURE MODE [PICTURE MODE...]

PICTURE is a picture file, or "make:KIND:SEED", a 320x200 picture made here: "hires",
"multicolor" and "fli" are pictures that the mode shows without loss (random colours within
the mode's rules), "photo" a smooth picture with noise that zarnit-fit (--fit) fits to the
mode, "overlay" hires cells with small spots of other colours that need overlay sprites. MODE is -h, -mc, -fli, -mci, -ass or -s.

--sets N: with -s, fail unless the overlay sprites come in N sets or more.

--crunched: run the crunched program that zarnit-fit (--fit) writes for the picture, which
must keep the mode's limits so that zarnit-fit takes it as it is, in place of zarnit's -p
program; it is compared with the same render of zarnit's files. The frames are then taken
later (default 250), once the decruncher has filled the memory (an Asslace photo takes
some 3 s).

--show EXE: check a show of zarnit-show (EXE) in place of one picture; the arguments are then
pairs PICTURE MODE (-h, -mc, -fli, -mci or -ass). Every picture is fitted by zarnit-fit
(--fit) into a crunched program and rendered by zarnit-view; the show of them all
(`--seconds 1`) runs once in the emulator, whose monitor stops at the show's raster
interrupt (on line 255, when the frame's picture area is complete) and takes a frame every
--step frames (default 16) from frame 12 on, for --span frames (default: long enough to come
back to the first picture); the cycle count at each frame taken must say that the interrupt
ran once a frame, and the frames must each be blank (one colour, as the blanked screen shows
the border) or exactly one of the pictures (for MCI and Asslace, either of its frames; with
an odd step, two frames in a row of such a picture must be its two frames); the pictures
must all appear, in turn, and the first again at the end. --counter adds a tune of our own
(--music) whose play routine counts its calls and shows the count in the first four cells of
the screen RAM at $C000; those cells are left out of the comparison, and between any two
frames that show a hires picture the count must grow by one a frame (a multicolor cell shows
its screen RAM byte only where its bitmap asks for it, so only hires cells show the count).

The frames are the emulator's frames N and N + 1 (default 12), each taken when the beam is on
raster line 300. Two-frame modes compare them with `-frame 1` and `-frame 2` in whichever
order they come. Prints one line; exit status 0 when both frames are exact, 1 when not, 2
when a step fails.
"""
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

# zarnit's palette (src/color/palette.cpp): VICE is given exactly these colours, so every
# pixel of its screenshots is one of them.
PALETTE = [
    0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F,
    0x6F4F25, 0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595,
]
INDEX = {((c >> 16) & 255, (c >> 8) & 255, c & 255): i for i, c in enumerate(PALETTE)}
RGB = [((c >> 16) & 255, (c >> 8) & 255, c & 255) for c in PALETTE]

CYCLES_PER_FRAME = 312 * 63
WIDTH, HEIGHT = 320, 200
WINDOW_X, WINDOW_Y = 32, 35  # the picture area in x64sc's 384x272 screenshot
TWO_FRAMES = ("-mci", "-ass")
MODES = ("-h", "-mc", "-fli", "-mci", "-ass", "-s")


class Failed(Exception):
    pass


def run(command, cwd, timeout=120, env=None):
    try:
        return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=timeout,
                              env=env)
    except (OSError, subprocess.TimeoutExpired) as e:
        raise Failed("%s: %s" % (os.path.basename(command[0]), e))


# ---- pictures -------------------------------------------------------------------------------

def save(pixels, path):
    image = Image.new("RGB", (WIDTH, HEIGHT))
    image.putdata([RGB[p] for p in pixels])
    image.save(path)


def cells_picture(rng, kind):
    """A picture the mode shows without loss: per cell the colours the mode allows."""
    pixels = [0] * (WIDTH * HEIGHT)
    background = rng.randrange(16)
    for cy in range(0, HEIGHT, 8):
        for cx in range(0, WIDTH, 8):
            if kind == "hires":
                colors = rng.sample(range(16), 2)
            else:
                colors = [background] + rng.sample([c for c in range(16) if c != background], 3)
            for y in range(8):
                if kind == "fli":  # the colour RAM colour for the cell, two of its own per row
                    own = rng.sample([c for c in range(16) if c not in colors[:2]], 2)
                    row_colors = colors[:2] + own
                else:
                    row_colors = colors
                step = 1 if kind == "hires" else 2
                for x in range(0, 8, step):
                    c = rng.choice(row_colors)
                    for dx in range(step):
                        pixels[(cy + y) * WIDTH + cx + x + dx] = c
    return pixels


def photo_picture(rng):
    """Smooth colour fields with noise, in the spirit of a photograph."""
    centres = [(rng.uniform(0, WIDTH), rng.uniform(0, HEIGHT),
                [rng.uniform(0, 255) for _ in range(3)]) for _ in range(6)]
    image = Image.new("RGB", (WIDTH, HEIGHT))
    data = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            weights = [1.0 / (1.0 + ((x - cx) ** 2 + (y - cy) ** 2) / 900.0)
                       for cx, cy, _ in centres]
            total = sum(weights)
            rgb = [sum(w * c[2][k] for w, c in zip(weights, centres)) / total for k in range(3)]
            data.append(tuple(max(0, min(255, int(v + rng.gauss(0, 12)))) for v in rgb))
    image.putdata(data)
    return image


def overlay_picture(rng):
    """Hires cells of two colours with small spots of any colour, which overlay sprites
    complete."""
    pixels = [0] * (WIDTH * HEIGHT)
    for cy in range(0, HEIGHT, 8):
        for cx in range(0, WIDTH, 8):
            ink, paper = 1 + rng.randrange(15), rng.randrange(16)
            for y in range(8):
                for x in range(8):
                    pixels[(cy + y) * WIDTH + cx + x] = ink if (x + 2 * y + cx // 8) % 5 == 0 \
                        else paper
    for _ in range(16 + rng.randrange(25)):
        color = rng.randrange(16)
        x0, y0 = rng.randrange(WIDTH - 6), rng.randrange(HEIGHT - 7)
        for y in range(y0, y0 + 1 + rng.randrange(6)):
            for x in range(x0, x0 + 1 + rng.randrange(5)):
                pixels[y * WIDTH + x] = color
    return pixels


def make_picture(recipe, path, fit, mode):
    _, kind, seed = recipe.split(":")
    rng = random.Random("%s:%s" % (kind, seed))
    if kind in ("hires", "multicolor", "fli"):
        save(cells_picture(rng, kind), path)
    elif kind == "photo":
        if not fit:
            raise Failed("photo pictures need --fit")
        source = path + ".source.png"
        photo_picture(rng).save(source)
        r = run([fit, "-h" if mode == "-s" else mode, source, path], os.path.dirname(path))
        if r.returncode != 0:
            raise Failed("zarnit-fit: %s" % r.stderr.strip())
    elif kind == "overlay":
        save(overlay_picture(rng), path)
    else:
        raise Failed("unknown picture kind %s" % kind)


# ---- the emulator ---------------------------------------------------------------------------

def make_roms(acme, folder):
    """Our KERNAL, BASIC that is all RTS, a character set of hollow boxes."""
    kernal = os.path.join(folder, "kernal.bin")
    r = run([acme, "-f", "plain", "-o", kernal, os.path.join(HERE, "kernal.a")], folder)
    if r.returncode != 0 or os.path.getsize(kernal) != 8192:
        raise Failed("the stand-in KERNAL does not assemble: %s" % r.stderr.strip())
    basic = os.path.join(folder, "basic.bin")
    with open(basic, "wb") as f:
        f.write(bytes([0x60]) * 8192)
    chargen = os.path.join(folder, "chargen.bin")
    box = bytes([0xff, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xff])
    with open(chargen, "wb") as f:
        f.write(box * 512)
    palette = os.path.join(folder, "zarnit.vpl")
    with open(palette, "w") as f:
        f.write("".join("%02X %02X %02X\n" % rgb for rgb in RGB))
    return kernal, basic, chargen, palette


def start_emulator(prg, roms, cycles, folder):
    """Starts x64sc on the program, to stop after `cycles` with a screenshot."""
    kernal, basic, chargen, palette = roms
    os.makedirs(folder)
    shutil.copy(prg, os.path.join(folder, "prog.prg"))
    with open(os.path.join(folder, "mon.txt"), "w") as f:
        # at the KERNAL's reset: load the program at its own address and go on
        f.write('l "prog.prg" 0\nx\n')
    command = ["xvfb-run", "-a", "x64sc", "-default", "-seed", "1", "-model", "c64",
               "-kernal", kernal, "-basic", basic, "-chargen", chargen,
               "+sound", "-sounddev", "dummy", "-drive8type", "0", "-warp",
               "-VICIIextpal", "-VICIIpalette", palette, "-VICIIfilter", "0",
               "-VICIIborders", "0", "-initbreak", "0xf000", "-moncommands", "mon.txt",
               "-limitcycles", str(cycles), "-exitscreenshot", "shot.png"]
    env = dict(os.environ, HOME=folder)
    log = open(os.path.join(folder, "vice.log"), "w")
    try:
        return subprocess.Popen(command, cwd=folder, stdout=log, stderr=subprocess.STDOUT,
                                env=env), log
    except OSError as e:
        log.close()
        raise Failed("cannot start xvfb-run: %s" % e)


def frame_of(folder):
    path = os.path.join(folder, "shot.png")
    if not os.path.exists(path):
        with open(os.path.join(folder, "vice.log")) as f:
            tail = f.read().strip().splitlines()[-3:]
        raise Failed("x64sc wrote no screenshot: %s" % " / ".join(tail))
    shot = Image.open(path).convert("RGB")
    window = shot.crop((WINDOW_X, WINDOW_Y, WINDOW_X + WIDTH, WINDOW_Y + HEIGHT))
    indices = []
    for rgb in window.getdata():
        if rgb not in INDEX:
            raise Failed("screenshot colour %s is not in the palette" % (rgb,))
        indices.append(INDEX[rgb])
    return indices


def frames(prg, roms, first_frame, work):
    """The picture areas of frames `first_frame` and the next, each taken on raster line 300."""
    first = first_frame * CYCLES_PER_FRAME + 300 * 63
    runs = []
    try:
        for n, cycles in enumerate((first, first + CYCLES_PER_FRAME)):
            runs.append((os.path.join(work, "frame%d" % n),)
                        + start_emulator(prg, roms, cycles, os.path.join(work, "frame%d" % n)))
        for _, process, _ in runs:
            try:
                process.wait(timeout=120)
            except subprocess.TimeoutExpired:
                raise Failed("x64sc did not stop")
    finally:
        for _, process, log in runs:
            if process.poll() is None:
                process.kill()
                process.wait()
            log.close()
    return [frame_of(folder) for folder, _, _ in runs]


def interrupt_address(prg):
    """The address of a show's raster interrupt: the first routine its start code puts in the
    vector at $FFFE (LDA #lo, STA $FFFE, LDA #hi, STA $FFFF)."""
    with open(prg, "rb") as f:
        code = f.read()
    match = re.search(rb"\xa9(.)\x8d\xfe\xff\xa9(.)\x8d\xff\xff", code, re.DOTALL)
    if not match:
        raise Failed("the show sets no raster interrupt")
    return match.group(1)[0] | match.group(2)[0] << 8


def show_frames(prg, roms, first, step, count, work):
    """`count` frames of a show, every `step` frames from frame `first` on, all taken in one
    run: the monitor stops at the show's raster interrupt (once a frame, on line 255, when
    the frame's picture area is complete), takes a screenshot at every `step`th stop and
    reads the cycle count there, which gives each frame's number. Returns the numbers and the
    picture areas."""
    folder = os.path.join(work, "show")
    os.makedirs(folder)
    shutil.copy(prg, os.path.join(folder, "prog.prg"))
    until = "until $%04x\n" % interrupt_address(prg)
    commands = ['l "prog.prg" 0\n', until * first]
    for n in range(count):
        commands += ['screenshot "shot%d.png" 2\n' % n, "sw\n", until * step]
    commands.append("quit\n")
    with open(os.path.join(folder, "mon.txt"), "w") as f:
        f.write("".join(commands))
    kernal, basic, chargen, palette = roms
    command = ["xvfb-run", "-a", "x64sc", "-default", "-seed", "1", "-model", "c64",
               "-kernal", kernal, "-basic", basic, "-chargen", chargen,
               "+sound", "-sounddev", "dummy", "-drive8type", "0", "-warp",
               "-VICIIextpal", "-VICIIpalette", palette, "-VICIIfilter", "0",
               "-VICIIborders", "0", "-initbreak", "0xf000", "-monlog", "-monlogname",
               "monitor.log", "-moncommands", "mon.txt"]
    with open(os.path.join(folder, "vice.log"), "w") as log:
        try:
            subprocess.run(command, cwd=folder, stdout=log, stderr=subprocess.STDOUT,
                           env=dict(os.environ, HOME=folder), timeout=600)
        except (OSError, subprocess.TimeoutExpired) as e:
            raise Failed("x64sc: %s" % e)
    with open(os.path.join(folder, "monitor.log")) as f:
        cycles = [int(c) for c in re.findall(r"Stopwatch:\s*(\d+)", f.read())]
    if len(cycles) != count:
        raise Failed("the show's interrupt stopped after %d of %d frames taken"
                     % (len(cycles), count))
    shots = []
    for n in range(count):
        os.replace(os.path.join(folder, "shot%d.png" % n), os.path.join(folder, "shot.png"))
        shots.append(frame_of(folder))
    return [c // CYCLES_PER_FRAME for c in cycles], shots


# ---- the check ------------------------------------------------------------------------------

def rendered(view, options, name, out, work):
    r = run([view] + options + [name, out], work)
    if r.returncode != 0:
        raise Failed("zarnit-view: %s" % r.stderr.strip())
    image = Image.open(out).convert("RGB")
    if image.size != (WIDTH, HEIGHT):
        raise Failed("zarnit-view's render is %dx%d" % image.size)
    return [INDEX.get(rgb, -1) for rgb in image.getdata()]


def where(bad):
    rows = sorted({i // WIDTH for i in bad})
    columns = sorted({i % WIDTH for i in bad})
    return "rows %d-%d, columns %d-%d" % (rows[0], rows[-1], columns[0], columns[-1])


def converted_picture(args, picture, name, mode, work):
    """zarnit's conversion of the picture with -p, and zarnit-view's render of its files."""
    zarnit, view, options = args["zarnit"], args["view"], args["options"]
    if picture.startswith("make:"):
        make_picture(picture, os.path.join(work, name), args["fit"], mode[0])
    else:
        shutil.copy(os.path.abspath(picture), os.path.join(work, name))
    r = run([zarnit] + options + ["-p", name], work, timeout=300)
    if r.returncode != 0:
        raise Failed("zarnit: %s" % (r.stderr.strip().splitlines() or ["?"])[-1])
    sets = ""
    if mode[0] == "-s":
        with open(os.path.join(work, name + "-swap.a")) as f:
            count = sum(1 for line in f if line.startswith("swap_"))
        sets = " (%d sprite sets)" % count
        if count < args["sets"]:
            raise Failed("the overlay sprites come in %d sets, not %d or more"
                         % (count, args["sets"]))
    backgrounds = re.findall(r"bgcolor:\s*(\d+)", r.stdout + r.stderr)
    view_options = [mode[0]]
    if backgrounds:
        view_options += ["-bg", backgrounds[0]]
        if mode[0] in TWO_FRAMES:
            view_options += ["-bg2", backgrounds[1] if len(backgrounds) > 1
                             else backgrounds[0]]
    if mode[0] in TWO_FRAMES:
        expected = [rendered(view, view_options + ["-frame", str(n)], name,
                             os.path.join(work, "view%d.png" % n), work) for n in (1, 2)]
    else:
        expected = [rendered(view, view_options, name, os.path.join(work, "view.png"), work)]
    return expected, sets


def fitted_char_screen(args, picture, name, work):
    """zarnit-fit's character screen of the picture, as a display program and as files, and
    zarnit-view's render of the files with the shared colours that zarnit-fit printed."""
    fit, view, options = args["fit"], args["view"], args["options"]
    if not fit:
        raise Failed("character screens need --fit")
    source = os.path.join(work, "source.png")
    if picture.startswith("make:"):
        _, kind, seed = picture.split(":")
        if kind != "photo":
            raise Failed("character screens are made of photo pictures")
        photo_picture(random.Random("%s:%s" % (kind, seed))).save(source)
    else:
        shutil.copy(os.path.abspath(picture), source)
    files = [name + ext for ext in (".prg", ".chr", ".scr", ".col")]
    if "-petscii" in options and "--font" not in options:
        # A set of 256 glyphs of our own: scattered bits, reversed in the upper half.
        font = os.path.join(work, "font.bin")
        rng = random.Random("font")
        glyphs = bytearray(2048)
        for code in range(128):
            for row in range(8):
                bits = 0 if code == 32 else rng.randrange(256)
                glyphs[code * 8 + row] = bits
                glyphs[(code + 128) * 8 + row] = 255 - bits
        with open(font, "wb") as f:
            f.write(glyphs)
        options = options + ["--font", font]
    r = run([fit] + options + [source, name] + files, work)
    if r.returncode != 0:
        raise Failed("zarnit-fit: %s" % r.stderr.strip())
    view_options = ["-ecm"] if "-ecm" in options else \
        ["-chars"] + [o for o in options if o == "-mc"]
    for register, value in re.findall(r"(background|d022|d023|d024): (\d+)", r.stdout):
        view_options += ["-bg" if register == "background" else "-" + register, value]
    return [rendered(view, view_options, name + ".chr", os.path.join(work, "view.png"), work)]


def check(args):
    zarnit, view, acme, first_frame, keep = args["zarnit"], args["view"], args["acme"], \
        args["frame"], args["keep"]
    picture, options = args["picture"], args["options"]
    if "-chars" in options or "-ecm" in options or "-petscii" in options:
        mode = ["-chars"]
    else:
        mode = [o for o in options if o in MODES]
        if len(mode) != 1:
            raise Failed("give one of %s" % " ".join(MODES + ("-chars",)))
    work = tempfile.mkdtemp(prefix="display_check.")
    try:
        name = "picture.png"
        sets = ""
        if mode[0] == "-chars":
            expected = fitted_char_screen(args, picture, name, work)
        else:
            expected, sets = converted_picture(args, picture, name, mode, work)
        program = os.path.join(work, name + ".prg")
        if args["crunched"]:
            if not args["fit"] or mode[0] == "-chars":
                raise Failed("--crunched needs --fit and a bitmap mode")
            program = os.path.join(work, "crunched.prg")
            r = run([args["fit"], mode[0], name, program], work, timeout=300)
            if r.returncode != 0:
                raise Failed("zarnit-fit: %s" % r.stderr.strip())
            with open(program, "rb") as f:
                size = len(f.read())
            sets += " (crunched: %d bytes)" % size
        shots = frames(program, make_roms(acme, work), first_frame, work)
        pairings = [(0, 1), (1, 0)] if len(expected) == 2 else [(0, 0)]
        best = None
        for pairing in pairings:
            bad = [[i for i in range(WIDTH * HEIGHT) if shots[k][i] != expected[e][i]]
                   for k, e in enumerate(pairing)]
            if best is None or sum(map(len, bad)) < sum(map(len, best)):
                best = bad
        if keep:
            os.makedirs(keep, exist_ok=True)
            for n, shot in enumerate(shots, 1):
                save(shot, os.path.join(keep, "frame%d.png" % n))
            for n, render in enumerate(expected, 1):
                save([max(p, 0) for p in render], os.path.join(keep, "render%d.png" % n))
        wrong = sum(map(len, best))
        detail = "; ".join("frame %d: %d pixels differ%s" % (
            first_frame + n, len(b), " (%s)" % where(b) if b else "") for n, b in enumerate(best))
        print("%s %s%s: %s [%s]" % (" ".join(options), picture, sets,
                                   "exact" if wrong == 0 else "NOT exact", detail))
        return 0 if wrong == 0 else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The test tune: its play routine counts its calls and shows the count in the first four
# cells of the screen RAM at $C000, one hex digit per cell as a cell of one colour, while the
# display is on. While it is off the show fills that screen RAM, and a match of the crunched
# data that copied the cells back would carry the count into the picture.
COUNTER_TUNE = """
*= $1000
init    lda #0
        sta count
        sta count + 1
        rts
play    inc count
        bne +
        inc count + 1
+       lda $d011
        and #$10
        beq blank
        lda count + 1
        jsr digits
        stx $c000
        sty $c001
        lda count
        jsr digits
        stx $c002
        sty $c003
blank   rts
digits  pha                     ; A's high digit as a solid cell in X, its low one in Y
        lsr
        lsr
        lsr
        lsr
        tax
        lda solid,x
        tax
        pla
        and #$0f
        tay
        lda solid,y
        tay
        rts
solid   !byte $00, $11, $22, $33, $44, $55, $66, $77
        !byte $88, $99, $aa, $bb, $cc, $dd, $ee, $ff
count   !word 0
"""


def make_counter_tune(acme, work):
    """The counting tune as a PSID file (version 2, load address in the header)."""
    source, binary = os.path.join(work, "tune.a"), os.path.join(work, "tune.bin")
    with open(source, "w") as f:
        f.write(COUNTER_TUNE)
    r = run([acme, "-f", "plain", "-l", os.path.join(work, "tune.labels"), "-o", binary,
             source], work)
    if r.returncode != 0:
        raise Failed("the counting tune does not assemble: %s" % r.stderr.strip())
    labels = {}
    with open(os.path.join(work, "tune.labels")) as f:
        for line in f:
            match = re.match(r"\s*(\w+)\s*=\s*\$([0-9a-fA-F]+)", line)
            if match:
                labels[match.group(1)] = int(match.group(2), 16)
    header = b"PSID" + struct.pack(">HHHHHHHI", 2, 0x7C, 0x1000, labels["init"],
                                    labels["play"], 1, 1, 0)
    header += b"counter".ljust(32, b"\0") + b"zarnit".ljust(32, b"\0") + b"".ljust(32, b"\0")
    header += bytes(6)
    path = os.path.join(work, "counter.sid")
    with open(binary, "rb") as f, open(path, "wb") as out:
        out.write(header + f.read())
    return path


def in_counter_cells(index):
    return index // WIDTH < 8 and index % WIDTH < 32


def counter_in(shot):
    """The count that the tune shows in the frame: four cells of one colour each; None in the
    first frame of a picture, which the display shows before the tune writes its count."""
    value = 0
    for cell in range(4):
        colors = {shot[y * WIDTH + cell * 8 + x] for y in range(8) for x in range(8)}
        if len(colors) != 1:
            return None
        value = value * 16 + colors.pop()
    return value


def check_counter(numbers, shots, seen, hires):
    """The tune's play routine runs once a frame: between any two frames that show a hires
    picture (`hires` numbers them) its count grows by the number of frames between them,
    whatever the pictures between them."""
    counts = [(number, counter_in(shot)) for number, shot, (_, what) in zip(numbers, shots, seen)
              if what in hires]
    counts = [(number, count) for number, count in counts if count is not None]
    if len(counts) < 2:
        raise Failed("fewer than two frames show a hires picture and the tune's count")
    first_number, first_count = counts[0]
    for number, count in counts[1:]:
        if count - first_count != number - first_number:
            raise Failed("the tune was called %d times from frame %d to frame %d"
                         % (count - first_count, first_number, number))
    return "(the tune's play routine ran once a frame: %d calls from frame %d to frame %d)" % (
        counts[-1][1] - first_count, first_number, counts[-1][0])


def check_switching(pairs, seen, shown_frames, step):
    """With an odd step, two samples in a row of one MCI or Asslace picture lie an odd number
    of frames apart, so they must show its two frames, one each; every such picture must be
    seen so at least once."""
    if step % 2 == 0:
        return ""
    checked = set()
    for (number, picture), (next_number, next_picture) in zip(seen, seen[1:]):
        if picture == "blank" or picture != next_picture or pairs[picture][1] not in ("-mci", "-ass"):
            continue
        if shown_frames[number] == shown_frames[next_number]:
            raise Failed("frames %d and %d both show frame %d of picture %d" % (
                number, next_number, shown_frames[number] + 1, picture + 1))
        checked.add(picture)
    missing = [n + 1 for n, (_, mode) in enumerate(pairs)
               if mode in ("-mci", "-ass") and n not in checked]
    if missing:
        raise Failed("too few frames of picture %s to see its frames switch" %
                     ", ".join(map(str, missing)))
    return " (the two-frame pictures switched frames)" if checked else ""


def check_show(args):
    """A show of the pictures: every frame taken is blank or exactly one picture, and the
    pictures come in turn."""
    fit, view, show, rest = args["fit"], args["view"], args["show"], args["rest"]
    if not fit or len(rest) % 2 != 0 or not rest:
        raise Failed("--show needs --fit and pairs PICTURE MODE")
    pairs = [(rest[i], rest[i + 1]) for i in range(0, len(rest), 2)]
    work = tempfile.mkdtemp(prefix="display_check.")
    try:
        expected, show_arguments = [], ["--seconds", "1"]
        for n, (picture, mode) in enumerate(pairs):
            if mode not in MODES or mode == "-s":
                raise Failed("a show holds -h, -mc, -fli, -mci and -ass pictures")
            name = "picture%d.png" % n
            if picture.startswith("make:"):
                make_picture(picture, os.path.join(work, name), fit, mode)
            else:
                shutil.copy(os.path.abspath(picture), os.path.join(work, name))
            program = "picture%d.prg" % n
            r = run([fit, mode, name, program], work, timeout=300)
            if r.returncode != 0:
                raise Failed("zarnit-fit: %s" % r.stderr.strip())
            # A two-frame picture shows either of its frames in any one frame.
            frame_options = [["-frame", "1"], ["-frame", "2"]] if mode in ("-mci", "-ass") \
                else [[]]
            expected.append([rendered(view, options, program,
                                      os.path.join(work, "view%d-%d.png" % (n, k)), work)
                             for k, options in enumerate(frame_options)])
            show_arguments += [mode, name]
        counter = args["counter"]
        if counter:
            show_arguments += ["--music", make_counter_tune(args["acme"], work)]
        r = run([show] + show_arguments + ["show.prg"], work, timeout=600)
        if r.returncode != 0:
            raise Failed("zarnit-show: %s" % r.stderr.strip())
        # A picture stays 50 frames; its decrunch and the wait around it take less than 50
        # (a multicolor photo some 45), or 150 for the larger data of FLI, MCI and Asslace
        # (an Asslace photo some 3 s). The frames run through the show and its first picture
        # once more.
        times = [100 if mode in ("-h", "-mc") else 200 for _, mode in pairs]
        span = args["span"] or sum(times) + times[0]
        step = args["step"]
        numbers, shots = show_frames(os.path.join(work, "show.prg"),
                                     make_roms(args["acme"], work), 12, step,
                                     len(range(12, 12 + span, step)), work)
        for number, next_number in zip(numbers, numbers[1:]):
            if next_number - number != step:
                raise Failed("the show's interrupt ran %d times from frame %d to frame %d"
                             % (step, number, next_number))
        seen, shown_frames = [], {}
        for number, shot in zip(numbers, shots):
            if len(set(shot)) == 1:
                seen.append((number, "blank"))
                continue
            exact = [(n, k) for n, renders in enumerate(expected)
                     for k, render in enumerate(renders)
                     if all(a == b for i, (a, b) in enumerate(zip(render, shot))
                            if not (counter and in_counter_cells(i)))]
            if not exact:
                renders = [(n, render) for n, frames in enumerate(expected) for render in frames]
                closest, render = min(renders, key=lambda pair: sum(
                    a != b for a, b in zip(pair[1], shot)))
                bad = [i for i in range(WIDTH * HEIGHT) if shot[i] != render[i]]
                if args["keep"]:
                    os.makedirs(args["keep"], exist_ok=True)
                    save(shot, os.path.join(args["keep"], "frame%d.png" % number))
                raise Failed("frame %d is neither blank nor a picture: %d pixels differ from "
                             "picture %d (%s)" % (number, len(bad), closest + 1, where(bad)))
            seen.append((number, exact[0][0]))
            shown_frames[number] = exact[0][1]
        switched = check_switching(pairs, seen, shown_frames, args["step"])
        order = [picture for _, picture in seen if picture != "blank"]
        order = [p for i, p in enumerate(order) if i == 0 or order[i - 1] != p]
        in_turn = order == [k % len(pairs) for k in range(len(order))]
        summary = " ".join("%d:%s" % (number, picture if picture == "blank" else picture + 1)
                           for number, picture in seen)
        if not in_turn or len(order) < (len(pairs) + 1 if len(pairs) > 1 else 1):
            print("show of %s: NOT exact: pictures in the order %s [%s]" % (
                " ".join(p for p, _ in pairs), [p + 1 for p in order], summary))
            return 1
        calls = ""
        if counter:
            hires = [n for n, (_, mode) in enumerate(pairs) if mode == "-h"]
            calls = " " + check_counter(numbers, shots, seen, hires)
        print("show of %s: exact%s%s [%s]" % (" ".join("%s %s" % pair for pair in pairs), calls,
                                              switched, summary))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def parse(argv):
    args = {"zarnit": None, "view": None, "fit": None, "acme": "acme", "frame": None,
            "keep": None, "sets": 0, "crunched": False, "show": None, "step": 16, "span": 0,
            "counter": False}
    rest = []
    i = 0
    while i < len(argv):
        key = argv[i][2:] if argv[i].startswith("--") else None
        if key in ("crunched", "counter"):
            args[key] = True
            i += 1
        elif key in args:
            if i + 1 >= len(argv):
                raise Failed("%s needs a value" % argv[i])
            args[key] = int(argv[i + 1]) if key in ("frame", "sets", "step", "span") \
                else argv[i + 1]
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    if args["show"]:
        if not args["view"] or len(rest) < 2:
            raise Failed(__doc__.strip())
        args["rest"] = rest
    elif not args["zarnit"] or not args["view"] or len(rest) < 2:
        raise Failed(__doc__.strip())
    else:
        args["picture"], args["options"] = rest[0], rest[1:]
    if args["frame"] is None:
        args["frame"] = 250 if args["crunched"] else 12
    for key in ("zarnit", "view", "fit", "acme", "keep", "show"):
        if args[key] and os.sep in args[key]:
            args[key] = os.path.abspath(args[key])
    for tool in ("xvfb-run", "x64sc"):
        if not shutil.which(tool):
            raise Failed("%s not found (tools/setup.sh installs it)" % tool)
    return args


def main(argv):
    try:
        args = parse(argv)
        return check_show(args) if args["show"] else check(args)
    except Failed as e:
        print("display_check: %s" % e, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
