#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build, and one
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh build
(cd build && ctest --output-on-failure -j "$(nproc)")
tools/build.sh build-sanitize -DZARNIT_SANITIZE=ON
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --output-on-failure -j "$(nproc)")
