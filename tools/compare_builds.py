#!/usr/bin/python3
"""Runs two builds of zarnit, zarnit-fit, zarnit-view and zarnit-studio over the same pictures
and options and compares every output byte for byte: files, standard output and error, exit
status, and the studio's answers.

usage: tools/compare_builds.py OLD_BIN_DIR NEW_BIN_DIR [WORK_DIR]

Each BIN_DIR holds the four programs (a build folder will do). The pictures are the bundled
sample, a picture that every reader refuses, and pictures generated here: a smooth gradient, a
noisy photo-like one of another size, and a small one. Prints the number of compared outputs
and every difference; exits 1 when there is one.
"""
import filecmp
import os
import random
import shutil
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

from PIL import Image

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

MODES = [
    ["-h"], ["-mc"], ["-fli"], ["-mci"], ["-ass"],
    ["-e"], ["-e2"], ["-e", "-mc"], ["-e2", "-mc"],
]
FIT_OPTION_SETS = [
    [],
    ["--dither", "bayer4", "--fill"],
    ["--dither", "none", "--stretch", "--palette", "colodore", "--brightness", "0.1",
     "--contrast", "1.2"],
    ["--dither", "atkinson", "--palette", "community", "--gamma", "1.3", "--saturation", "1.5",
     "--letterbox", "6"],
]
EDITOR_EXTENSIONS = {"-h": [".art"], "-mc": [".kla", ".ocp"], "-fli": [".bml"], "-mci": [".mci"]}
STUDIO_MODES = ["hires", "multicolor", "fli", "mci", "asslace", "escos-hires", "escos-multicolor"]


def make_inputs(folder):
    os.makedirs(folder, exist_ok=True)
    shutil.copy(os.path.join(REPO, "sample", "sample.png"), os.path.join(folder, "sample.png"))
    shutil.copy(os.path.join(REPO, "tests", "data", "fuzz-regressions",
                             "png-text-chunk-of-2-gb.png"), os.path.join(folder, "refused.png"))
    rng = random.Random(22)
    gradient = Image.new("RGB", (320, 200))
    gradient.putdata([(x * 255 // 319, y * 255 // 199, (x + y) * 255 // 519)
                      for y in range(200) for x in range(320)])
    gradient.save(os.path.join(folder, "gradient.png"))
    noisy = Image.new("RGB", (400, 300))
    noisy.putdata([(min(255, max(0, (x * 3 + y) % 256 + rng.randint(-40, 40))),
                    min(255, max(0, 128 + rng.randint(-90, 90))),
                    min(255, max(0, (y * 2) % 256 + rng.randint(-20, 20))))
                   for y in range(300) for x in range(400)])
    noisy.save(os.path.join(folder, "noisy.png"))
    noisy.convert("RGB").save(os.path.join(folder, "noisy.jpg"), quality=85)
    small = Image.new("RGB", (96, 64))
    small.putdata([((x * 40) % 256, (y * 30) % 256, ((x ^ y) * 16) % 256)
                   for y in range(64) for x in range(96)])
    small.save(os.path.join(folder, "small.bmp"))


def fit_runs(inputs):
    """zarnit-fit's command lines, each with the files it writes (relative to its folder)."""
    runs = []
    pictures = ["sample.png", "gradient.png", "noisy.png"]
    for picture in pictures:
        for m, mode in enumerate(MODES):
            for s, options in enumerate(FIT_OPTION_SETS):
                if picture == "sample.png" and s > 1:
                    continue
                stem = f"fit-{picture.split('.')[0]}-{m}-{s}"
                outs = [stem + ".png"]
                if len(mode) == 1 and not mode[0].startswith("-e"):
                    outs += [stem + e for e in EDITOR_EXTENSIONS.get(mode[0], [])]
                    if s == 0:
                        outs += [stem + ".prg", stem + ".d64"]
                args = mode + options + ["--report", stem + ".json", os.path.join(inputs, picture)]
                runs.append((stem, ["zarnit-fit"] + args + outs))
    runs.append(("fit-compare", ["zarnit-fit", "--compare", "fit-compare.png", "-mc",
                                 os.path.join(inputs, "noisy.jpg"), "fit-compare-out.png"]))
    runs.append(("fit-size", ["zarnit-fit", "--size", "160x96", "-fli",
                              os.path.join(inputs, "small.bmp"), "fit-size.png", "fit-size.bml"]))
    runs.append(("fit-bad-ext", ["zarnit-fit", "-e", os.path.join(inputs, "sample.png"),
                                 "fit-bad.kla"]))
    runs.append(("fit-bad-prg", ["zarnit-fit", "-e2", os.path.join(inputs, "sample.png"),
                                 "fit-bad.prg"]))
    runs.append(("fit-refused", ["zarnit-fit", os.path.join(inputs, "refused.png"), "x.png"]))
    runs.append(("fit-bad-mode", ["zarnit-fit", "-e", "-mci", "a.png", "b.png"]))
    runs.append(("fit-help", ["zarnit-fit", "--help"]))
    return runs


def zarnit_runs():
    """zarnit's and zarnit-view's command lines over the pictures zarnit-fit made (run 0)."""
    runs = []
    for m, mode in enumerate(MODES):
        for picture in ["sample", "gradient", "noisy"]:
            fitted = f"fit-{picture}-{m}-0.png"
            variants = [[], ["-d", "-border", "5"]]
            if not mode[0].startswith("-e"):
                variants.append(["-p"])
            if mode in (["-h"], ["-mc"]):
                variants.append(["-u"])
            if mode == ["-h"]:
                variants.append(["-s"])
                variants.append(["-s", "-p"])
                variants.append(["-y", "4"])
            if mode in (["-mc"], ["-mci"]):
                variants.append(["-bg", "0"])
            for v, extra in enumerate(variants):
                stem = f"z-{picture}-{m}-{v}"
                runs.append((stem, fitted, mode + extra))
    return runs


def run(binary_dir, folder, command, stem):
    program = os.path.join(binary_dir, command[0])
    done = subprocess.run([program] + command[1:], cwd=folder, capture_output=True, timeout=600)
    with open(os.path.join(folder, stem + ".stdout"), "wb") as f:
        f.write(done.stdout.replace(binary_dir.encode(), b"BIN"))
    with open(os.path.join(folder, stem + ".stderr"), "wb") as f:
        f.write(done.stderr.replace(binary_dir.encode(), b"BIN"))
    with open(os.path.join(folder, stem + ".status"), "w") as f:
        f.write(str(done.returncode))


def run_all(binary_dir, folder, inputs):
    os.makedirs(folder, exist_ok=True)
    for stem, command in fit_runs(inputs):
        run(binary_dir, folder, command, stem)
    for stem, fitted, options in zarnit_runs():
        sub = os.path.join(folder, stem)
        os.makedirs(sub, exist_ok=True)
        shutil.copy(os.path.join(folder, fitted), os.path.join(sub, "pic.png"))
        # zarnit finds acme beside itself, as the build folder has it.
        run(binary_dir, sub, ["zarnit"] + options + ["pic.png"], "zarnit")
        view_options = [o for o in options if o != "-p"]
        if os.path.exists(os.path.join(sub, "pic.bin")) or os.path.exists(
                os.path.join(sub, "pic-v.bin")):
            run(binary_dir, sub, ["zarnit-view"] + view_options + ["pic", "view.png"], "view")
            run(binary_dir, sub, ["zarnit-view", "-scale", "2", "-withborder", "-frame", "1",
                                  "-flidata"] + view_options + ["pic", "view2.png"], "view2")
    for name in sorted(os.listdir(folder)):
        if os.path.splitext(name)[1] in (".kla", ".ocp", ".art", ".bml", ".mci"):
            run(binary_dir, folder, ["zarnit-view", "-border", "3", name, name + ".view.png"],
                name + ".view")
    run(binary_dir, folder, ["zarnit-view", "-help"], "view-help")
    run(binary_dir, folder, ["zarnit", "-help"], "zarnit-help")
    run(binary_dir, folder, ["zarnit"], "zarnit-usage")
    run(binary_dir, folder, ["zarnit", "-mci", "-u", os.path.join(inputs, "sample.png")],
        "zarnit-mci-u")
    run(binary_dir, folder, ["zarnit", "-mc", os.path.join(inputs, "gradient.png")],
        "zarnit-too-many")
    run(binary_dir, folder, ["zarnit-view", "-mci", "nothing", "x.png"], "view-missing")
    studio(binary_dir, folder, inputs)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def studio(binary_dir, folder, inputs):
    port = free_port()
    server = subprocess.Popen([os.path.join(binary_dir, "zarnit-studio"), "--port", str(port)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    base = f"http://127.0.0.1:{port}"
    try:
        for _ in range(100):
            try:
                urllib.request.urlopen(base + "/api/palette", timeout=5).read()
                break
            except OSError:
                time.sleep(0.1)

        def ask(path, data=None, name=None):
            request = urllib.request.Request(base + path, data=data,
                                             method="POST" if data is not None else "GET",
                                             headers={"Content-Type": "application/octet-stream"})
            try:
                with urllib.request.urlopen(request, timeout=600) as answer:
                    status, body = answer.status, answer.read()
                    headers = [(k, v) for k, v in answer.getheaders()
                               if k in ("Content-Type", "Content-Disposition", "X-Mean-Error",
                                        "X-Max-Error")]
            except urllib.error.HTTPError as e:
                status, body, headers = e.code, e.read(), []
            if name:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(str(status).encode() + b"\n" + repr(headers).encode() + b"\n" + body)
            return body

        import json
        for picture in ["sample.png", "noisy.jpg"]:
            with open(os.path.join(inputs, picture), "rb") as f:
                uploaded = json.loads(ask("/api/picture?name=" + picture, f.read()))
            pid = uploaded.pop("picture")  # random
            with open(os.path.join(folder, "studio-upload-" + picture), "w") as f:
                f.write(repr(uploaded))
            stem = "studio-" + picture.split(".")[0]
            for mode in STUDIO_MODES:
                query = f"picture={pid}&mode={mode}"
                if picture != "sample.png":
                    query += "&scale=fill&dither=bayer8&border=4"
                ask("/api/preview?" + query, name=f"{stem}-{mode}-preview")
                ask("/api/files?" + query, name=f"{stem}-{mode}-files")
                for kind in ["fitted", "preview", "editor", "prg", "d64"]:
                    ask(f"/api/file?{query}&kind={kind}", name=f"{stem}-{mode}-{kind}")
        ask("/api/preview?picture=" + pid + "&mode=nothing", name="studio-bad-mode")
        ask("/api/preview?picture=" + pid + "&what=1", name="studio-bad-parameter")
        ask("/api/preview?picture=" + pid + "&scale=huge", name="studio-bad-scale")
        ask("/api/preview?picture=" + pid + "&gamma=99", name="studio-bad-gamma")
    finally:
        server.terminate()
        server.wait()


def compare(old, new):
    compared = 0
    differences = []
    for root, _, files in os.walk(old):
        for name in files:
            path = os.path.relpath(os.path.join(root, name), old)
            other = os.path.join(new, path)
            compared += 1
            if not os.path.exists(other):
                differences.append("missing in new: " + path)
            elif not filecmp.cmp(os.path.join(old, path), other, shallow=False):
                differences.append("differs: " + path)
    for root, _, files in os.walk(new):
        for name in files:
            path = os.path.relpath(os.path.join(root, name), new)
            if not os.path.exists(os.path.join(old, path)):
                differences.append("only in new: " + path)
    return compared, differences


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    old_bin, new_bin = (os.path.abspath(a) for a in sys.argv[1:3])
    work = os.path.abspath(sys.argv[3] if len(sys.argv) == 4 else "/tmp/zarnit-compare")
    shutil.rmtree(work, ignore_errors=True)
    inputs = os.path.join(work, "inputs")
    make_inputs(inputs)
    run_all(old_bin, os.path.join(work, "old"), inputs)
    run_all(new_bin, os.path.join(work, "new"), inputs)
    compared, differences = compare(os.path.join(work, "old"), os.path.join(work, "new"))
    for line in differences:
        print(line)
    print(f"{compared} outputs compared, {len(differences)} differ")
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
