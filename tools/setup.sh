#!/usr/bin/env bash
# Installs, from Debian's packages, what the build, the tests and -p need; with --programs
# only what building and running the programs needs (README's first command); with --fuzz
# also clang and its libFuzzer and sanitizer runtimes, for tools/fuzz.sh. The studio's
# browser test needs Chromium and, from npm, the packages locked in
# tests/browser/package-lock.json. Idempotent: when everything is there it only checks and
# returns.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev libstb-dev
    libcpp-httplib-dev
    acme
)
programs_only=false
[[ ${1:-} == --programs ]] && programs_only=true
if ! $programs_only; then
    packages+=(
        googletest libgtest-dev libgmock-dev
        cc1541 cbmconvert  # read back the disk images in the tests
        chromium
        mandoc dpkg-dev file  # the install check: man page lint, cpack -G DEB
    )
    # Node.js and npm from Debian, unless the machine has them already.
    command -v npm >/dev/null || packages+=(nodejs npm)
fi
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

$programs_only && exit 0

# The browser test's driver, exactly as locked; no network when it is already there.
browser_tests=$(dirname "$0")/../tests/browser
stamp=$browser_tests/node_modules/.installed-from-lock
if ! cmp -s "$browser_tests/package-lock.json" "$stamp"; then
    (cd "$browser_tests" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
    cp "$browser_tests/package-lock.json" "$stamp"
fi
