#!/usr/bin/env bash
# Installs, from Debian's packages, what the build, the tests and -p need; with --fuzz also
# clang and its libFuzzer and sanitizer runtimes, for tools/fuzz.sh. The studio's browser test
# needs Chromium and, from npm, the packages locked in tests/browser/package-lock.json.
# Idempotent: when everything is there it only checks and returns.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    googletest libgtest-dev libgmock-dev
    libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev libstb-dev
    acme
    cc1541 cbmconvert  # read back the disk images in the tests
    libboost-dev                   # the studio's HTTP server (Boost.Beast)
    libcpp-httplib-dev chromium    # the studio tests' HTTP client, its page test's browser
)
# Node.js and npm from Debian, unless the machine has them already.
command -v npm >/dev/null || packages+=(nodejs npm)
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

# The browser test's driver, exactly as locked; no network when it is already there.
browser_tests=$(dirname "$0")/../tests/browser
stamp=$browser_tests/node_modules/.installed-from-lock
if ! cmp -s "$browser_tests/package-lock.json" "$stamp"; then
    (cd "$browser_tests" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
    cp "$browser_tests/package-lock.json" "$stamp"
fi
