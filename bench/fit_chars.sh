#!/bin/sh
# Runs fit_chars_bench on the photos of bench/fit_photos.sh (scikit-image's sample data from
# the Debian package python3-skimage, downloaded and unpacked into a cache folder).
#
# usage: bench/fit_chars.sh [build folder]   (default build; configured with
#        -DZARNIT_BUILD_BENCH=ON)
set -eu
build=${1:-build}
cache=${ZARNIT_PHOTO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarnit-photos}
data=$cache/usr/lib/python3/dist-packages/skimage/data
photos="astronaut.png chelsea.png coffee.png motorcycle_left.png rocket.jpg
        hubble_deep_field.jpg retina.jpg ihc.png"
if [ ! -f "$data/astronaut.png" ]; then
    mkdir -p "$cache"
    (cd "$cache" && apt-get download python3-skimage && dpkg-deb -x python3-skimage_*.deb .)
fi
set --
for p in $photos; do
    set -- "$@" "$data/$p"
done
exec "$build/bench/fit_chars_bench" "$@"
