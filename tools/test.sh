#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build (GCC), and
# one with AddressSanitizer and UndefinedBehaviorSanitizer (clang, build-fuzz/); then runs each
# fuzzer for half a minute. The sanitizer build also carries libFuzzer's coverage hooks, so the
# fuzzers link against the library it has just tested and nothing is compiled twice.
# Any failure ends the script with a non-zero status. The last line printed is always
# ctest's summary line of the last run.
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs ctest in the build folder $1 with the ctest arguments that follow up to "--", then the
# environment settings after it, and repeats its summary line last. Fails when a test failed
# or when there was no test at all.
run_tests() {
    local dir=$1
    shift
    local ctest_args=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        ctest_args+=("$1")
        shift
    done
    (($# > 0)) && shift
    local log status=0 summary
    log=$(mktemp)
    (cd "$dir" && env "$@" ctest --output-on-failure -j "$(nproc)" "${ctest_args[@]}") 2>&1 \
        | tee "$log" || status=$?
    summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
    rm -f "$log"
    if [[ -z $summary ]]; then
        echo "0% tests passed: ctest found no tests in $dir"
        return 1
    fi
    echo "$summary"
    last_summary=$summary
    return "$status"
}

tools/setup.sh --fuzz
# README's first command may have configured build/ without the tests.
tools/build.sh build -DZARNIT_BUILD_TESTS=ON
run_tests build

# The display programs in the cycle-exact emulator test 6502 code, not the library, and the
# install and package test checks files that every build installs alike: they run in the
# normal build only.
CC=clang CXX=clang++ tools/build.sh build-fuzz -DZARNIT_BUILD_FUZZ=ON -DZARNIT_BUILD_TESTS=ON
run_tests build-fuzz -LE 'emulator|packaging' -- \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# A short run of every fuzzer, so that a new crash in the picture readers or the command
# line shows up here; tools/fuzz.sh runs them as long as wanted.
fuzz_status=0
tools/fuzz.sh 30 || fuzz_status=$?
echo "$last_summary"
exit "$fuzz_status"
