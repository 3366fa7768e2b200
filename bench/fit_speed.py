#!/usr/bin/python3
"""Processor and wall time of two zarnit-fit builds on the same 320 x 200 photos.

    bench/fit_speed.py [--runs N] [--modes "-h -mci"] OLD_FIT NEW_FIT

Fits the eight photos that bench/fit_photos.sh uses (from its cache, which that script
fills), each scaled to 320 x 200 first, so that the fit takes it 1:1, in every bitmap mode,
the two builds taking turns run by run, so that both see the same load. Prints per mode and
build the median over the runs of each photo's processor time (user + system, all threads)
and wall time, as the mean and the worst over the photos, and the new build's share of the
old one's processor time. On a busy machine the processor time is the figure to trust; the
wall time of a quiet two-core machine is near the worst photo's processor time less what
the second core takes over. Needs Python's PIL (Debian's python3-pil).
"""
import argparse
import os
import statistics
import tempfile
import time

from PIL import Image

PHOTOS = ["astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png", "rocket.jpg",
          "hubble_deep_field.jpg", "retina.jpg", "ihc.png"]


def photo_folder():
    cache = os.environ.get("ZARNIT_PHOTO_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "zarnit-photos")
    return os.path.join(cache, "usr/lib/python3/dist-packages/skimage/data")


def one_run(fit, mode, photo, out):
    start = time.monotonic()
    pid = os.posix_spawn(fit, [fit] + mode.split() + [photo, out], dict(os.environ))
    _, status, usage = os.wait4(pid, 0)
    wall = (time.monotonic() - start) * 1000
    if status != 0:
        raise SystemExit(f"{fit} {mode} {photo} failed")
    return (usage.ru_utime + usage.ru_stime) * 1000, wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--modes", default="-h -mc -fli -mci -ass")
    parser.add_argument("old")
    parser.add_argument("new")
    args = parser.parse_args()
    source = photo_folder()
    if not os.path.exists(os.path.join(source, PHOTOS[0])):
        raise SystemExit(f"no photos in {source}: run bench/fit_photos.sh once")
    with tempfile.TemporaryDirectory() as work:
        photos = []
        for name in PHOTOS:
            path = os.path.join(work, os.path.splitext(name)[0] + ".png")
            Image.open(os.path.join(source, name)).convert("RGB").resize(
                (320, 200), Image.LANCZOS).save(path)
            photos.append(path)
        out = os.path.join(work, "fitted.png")
        print(f"{'mode':5} {'build':4} {'cpu mean':>9} {'cpu worst':>10} {'wall mean':>10} "
              f"{'wall worst':>11}  (ms, median of {args.runs} runs per photo)")
        for mode in args.modes.split():
            times = {build: {p: [] for p in photos} for build in ("old", "new")}
            for _ in range(args.runs):
                for p in photos:
                    for build, fit in (("old", args.old), ("new", args.new)):
                        times[build][p].append(one_run(fit, mode, p, out))
            cpu_means = {}
            for build in ("old", "new"):
                cpu = [statistics.median(t[0] for t in runs) for runs in times[build].values()]
                wall = [statistics.median(t[1] for t in runs) for runs in times[build].values()]
                cpu_means[build] = statistics.mean(cpu)
                print(f"{mode:5} {build:4} {statistics.mean(cpu):9.1f} {max(cpu):10.1f} "
                      f"{statistics.mean(wall):10.1f} {max(wall):11.1f}")
            print(f"{mode:5} new / old processor time {cpu_means['new'] / cpu_means['old']:.3f}")


if __name__ == "__main__":
    main()
