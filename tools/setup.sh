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
    libboost-dev        # the studio's HTTP server (Boost.Beast)
    libcpp-httplib-dev  # the studio tests' HTTP client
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
        vice xvfb xauth python3 python3-pil  # the display programs in a cycle-exact C64 (label emulator)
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

# Whether some apt sources file takes packages from Debian's contrib section, in either format.
has_contrib() {
    local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    grep -qsE '^[[:space:]]*(Components:.*[[:space:]]contrib([[:space:]]|$)|deb[[:space:]].*[[:space:]]contrib([[:space:]]|$))' \
        "${files[@]}"
}

# vice is in contrib: add that section of Debian's own archive, copied from the first entry that
# takes main, unless some sources file has it already.
add_contrib() {
    local sources=/etc/apt/sources.list.d/debian.sources
    if [[ -f $sources ]]; then
        awk 'function flush() {
                 if (!done && main) { for (i = 1; i <= n; i++) print lines[i]; done = 1 }
                 n = 0; main = 0 }
             /^[[:space:]]*$/ { flush(); next }
             /^Components:.*[[:space:]]main([[:space:]]|$)/ { main = 1; $0 = "Components: contrib" }
             { lines[++n] = $0 }
             END { flush() }' \
            "$sources" | $sudo tee /etc/apt/sources.list.d/contrib.sources >/dev/null
        echo "setup: added Debian's contrib section (/etc/apt/sources.list.d/contrib.sources)"
    elif [[ -f /etc/apt/sources.list ]]; then
        grep -E '^[[:space:]]*deb[[:space:]].*[[:space:]]main([[:space:]]|$)' /etc/apt/sources.list |
            head -n 1 | sed -E 's/^([[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+[[:space:]]+[^[:space:]]+).*/\1 contrib/' |
            $sudo tee /etc/apt/sources.list.d/contrib.list >/dev/null
        echo "setup: added Debian's contrib section (/etc/apt/sources.list.d/contrib.list)"
    else
        echo "setup: no Debian sources found to add the contrib section to (vice needs it)" >&2
        return 1
    fi
}

if ((${#missing[@]} > 0)); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    if [[ " ${missing[*]} " == *" vice "* ]] && ! has_contrib; then
        add_contrib
    fi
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
