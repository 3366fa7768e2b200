#!/bin/sh
# Runs fit_quality_bench on eight colour photos from scikit-image's sample data, which
# Debian ships in the package python3-skimage. The package is downloaded with apt-get and
# unpacked into a cache folder, not installed; the photos stay out of the repository.
# Each result is judged three ways: the blurred colour error, SSIM of the blurred luminance
# and, when Debian's butteraugli is installed (apt-get install butteraugli), its distance.
# ZARNIT_BENCH_QUICK=1 measures the default dither only, ZARNIT_BENCH_MODE=-mc one mode,
# ZARNIT_BENCH_PER_PHOTO=1 prints every photo's figures, ZARNIT_BENCH_CALM=off fits with that
# --calm level (zarnit-fit's default without it), ZARNIT_FIT=path measures another
# zarnit-fit (a build before a change), ZARNIT_BENCH_KEEP=folder keeps the pictures that
# butteraugli judged there (run `butteraugli A B heatmap.ppm` on a pair to see its worst spot).
#
# usage: bench/fit_photos.sh [--jpeg] [build folder]   (default build; configured with
#        -DZARNIT_BUILD_BENCH=ON). --jpeg runs jpeg_fit_bench on the first photo instead.
set -eu
jpeg=no
if [ "${1:-}" = --jpeg ]; then
    jpeg=yes
    shift
fi
build=${1:-build}
cache=${ZARNIT_PHOTO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarnit-photos}
data=$cache/usr/lib/python3/dist-packages/skimage/data
photos="astronaut.png chelsea.png coffee.png motorcycle_left.png rocket.jpg
        hubble_deep_field.jpg retina.jpg ihc.png"
if [ ! -f "$data/astronaut.png" ]; then
    mkdir -p "$cache"
    (cd "$cache" && apt-get download python3-skimage && dpkg-deb -x python3-skimage_*.deb .)
fi
if [ $jpeg = yes ]; then
    exec "$build/bench/jpeg_fit_bench" "$data/astronaut.png"
fi
set --
for p in $photos; do
    set -- "$@" "$data/$p"
done
exec "$build/bench/fit_quality_bench" "$@"
