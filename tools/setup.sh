#!/usr/bin/env bash
# Installs, from Debian's packages, what the build, the tests and -p need; with --fuzz also
# clang and its libFuzzer and sanitizer runtimes, for tools/fuzz.sh.
# Idempotent: when everything is there it only checks and returns.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    googletest libgtest-dev libgmock-dev
    libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev libstb-dev
    acme
    cc1541 cbmconvert  # read back the disk images in the tests
)
if [[ ${1:-} == --fuzz ]]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
