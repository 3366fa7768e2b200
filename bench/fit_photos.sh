#!/bin/sh
# Runs fit_quality_bench on eight colour photos from scikit-image's sample data, which
# Debian ships in the package python3-skimage, or with --held-out on twelve nature photos
# the fit was never tuned on (the desktop backgrounds of Debian's mate-backgrounds). The
# package is downloaded with apt-get and unpacked into a cache folder, not installed; the
# photos stay out of the repository.
# Each result is judged three ways: the blurred colour error, SSIM of the blurred luminance
# and, when Debian's butteraugli is installed (apt-get install butteraugli), its distance.
# ZARNIT_BENCH_QUICK=1 measures the default dither only, ZARNIT_BENCH_MODE=-mc one mode,
# ZARNIT_BENCH_PER_PHOTO=1 prints every photo's figures, ZARNIT_BENCH_CALM=off fits with that
# --calm level (zarnit-fit's default without it), ZARNIT_FIT=path measures another
# zarnit-fit (a build before a change), ZARNIT_BENCH_KEEP=folder keeps the pictures that
# butteraugli judged there (run `butteraugli A B heatmap.ppm` on a pair to see its worst spot).
#
# usage: bench/fit_photos.sh [--jpeg | --held-out] [build folder]   (default build;
#        configured with -DZARNIT_BUILD_BENCH=ON). --jpeg runs jpeg_fit_bench on the first
#        photo instead.
set -eu
set_of_photos=tuning
case "${1:-}" in
    --jpeg) set_of_photos=jpeg; shift ;;
    --held-out) set_of_photos=held-out; shift ;;
esac
build=${1:-build}
cache=${ZARNIT_PHOTO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarnit-photos}

# Downloads Debian package $1 into the cache unless file $2 of it is there already.
unpack() {
    if [ ! -f "$cache/$2" ]; then
        mkdir -p "$cache"
        (cd "$cache" && apt-get download "$1" && dpkg-deb -x "$1"_*.deb .)
    fi
}

if [ $set_of_photos = held-out ]; then
    data=usr/share/backgrounds/mate/nature
    photos="Aqua.jpg Blinds.jpg Dune.jpg FreshFlower.jpg Garden.jpg GreenMeadow.jpg
            LadyBird.jpg RainDrops.jpg Storm.jpg TwoWings.jpg Wood.jpg YellowFlower.jpg"
    unpack mate-backgrounds "$data/Aqua.jpg"
else
    data=usr/lib/python3/dist-packages/skimage/data
    photos="astronaut.png chelsea.png coffee.png motorcycle_left.png rocket.jpg
            hubble_deep_field.jpg retina.jpg ihc.png"
    unpack python3-skimage "$data/astronaut.png"
fi
if [ $set_of_photos = jpeg ]; then
    exec "$build/bench/jpeg_fit_bench" "$cache/$data/astronaut.png"
fi
set --
for p in $photos; do
    set -- "$@" "$cache/$data/$p"
done
exec "$build/bench/fit_quality_bench" "$@"
