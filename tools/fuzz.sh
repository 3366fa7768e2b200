#!/usr/bin/env bash
# Builds the fuzzers into build-fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each named target for SECONDS, as many at once as the
# machine has cores.
#
#   tools/fuzz.sh SECONDS [picture_intake] [command_line] [editor_file] [studio_request] [crunched_data] [sid_tune]   (no target: all)
#
# Each target starts from the seeds that make_fuzz_seeds writes and from what earlier runs
# kept in build-fuzz/corpus/<target>/. Runs go on past a fault (libFuzzer's fork mode) and
# keep every faulty input in build-fuzz/artifacts/<target>/ (crash-*, timeout-*, oom-*,
# leak-*). At the end one line per target gives executions, coverage, crashes, hangs and
# out-of-memory cases; the script fails when any target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: tools/fuzz.sh SECONDS [picture_intake] [command_line] [editor_file] [studio_request] [crunched_data] [sid_tune]" >&2
    exit 2
fi
seconds=$1
shift
targets=("$@")
((${#targets[@]} > 0)) || targets=(picture_intake command_line editor_file studio_request crunched_data sid_tune)
for target in "${targets[@]}"; do
    [[ -f fuzz/${target}_fuzzer.cpp ]] || { echo "fuzz.sh: no target $target" >&2; exit 2; }
done

tools/setup.sh --fuzz
build=build-fuzz
# The same configuration as tools/test.sh's sanitizer build, which shares this folder.
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZARNIT_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target make_fuzz_seeds "${targets[@]/%/_fuzzer}" \
    >/dev/null
rm -rf "$build/seeds"
"$build/fuzz/make_fuzz_seeds" "$build/seeds"

# Per input: at most 10 s, 2.5 GB in all and 1 GB in one allocation (the largest picture
# the readers accept needs about 1.3 GB, at most 0.8 GB of it in one piece). Inputs up to
# 64 KiB leave room for picture files with real compressed data; the largest editor file
# has 19434 bytes.
declare -A max_len=([picture_intake]=65536 [command_line]=1024 [editor_file]=20480 [studio_request]=4096 [crunched_data]=65536 [sid_tune]=65536)
# Files that once found a fault are replayed first, with the seeds.
declare -A regressions=([picture_intake]=tests/data/fuzz-regressions [command_line]= [editor_file]= [studio_request]= [crunched_data]= [sid_tune]=)

# The last status line of a fork-mode run:
#   #N: cov: C ft: F corp: K exec/s E oom/timeout/crash: O/T/X time: Ss job: J ...
summarise() {
    local target=$1 log=$2 artifacts=$3
    local line
    line=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1 || true)
    local executions=0 coverage=0 features=0 corpus=0
    if [[ -z $line ]]; then
        echo "$target: the fuzzer did not run; see $log"
        return 1
    else
        executions=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
        coverage=$(sed -E 's/.* cov: ([0-9]+) .*/\1/' <<<"$line")
        features=$(sed -E 's/.* ft: ([0-9]+) .*/\1/' <<<"$line")
        corpus=$(sed -E 's/.* corp: ([0-9]+) .*/\1/' <<<"$line")
    fi
    local crashes hangs ooms leaks
    crashes=$(find "$artifacts" -name 'crash-*' | wc -l)
    hangs=$(find "$artifacts" -name 'timeout-*' | wc -l)
    ooms=$(find "$artifacts" -name 'oom-*' | wc -l)
    leaks=$(find "$artifacts" -name 'leak-*' | wc -l)
    printf '%s: %s s, %s executions, coverage %s edges / %s features, corpus %s, ' \
        "$target" "$seconds" "$executions" "$coverage" "$features" "$corpus"
    printf 'crashes %s, hangs %s, out of memory %s, leaks %s\n' "$crashes" "$hangs" "$ooms" "$leaks"
    ((crashes + hangs + ooms + leaks == 0))
}

# Runs one target for the given time; its summary is read from its log afterwards.
run_target() {
    local target=$1
    "$build/fuzz/${target}_fuzzer" "$build/corpus/$target" "$build/seeds/$target" ${regressions[$target]} \
        -dict="fuzz/$target.dict" -max_total_time="$seconds" -fork=1 \
        -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=1024 -max_len="${max_len[$target]}" \
        -artifact_prefix="$build/artifacts/$target/" >"$build/logs/$target.log" 2>&1 || true
}

# Each fuzzer uses one core: as many run at once as the machine has cores.
jobs_at_once=$(nproc)
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target" "$build/logs"
    # Only this run's faults count.
    rm -rf "$build/artifacts/$target"
    mkdir -p "$build/artifacts/$target"
    while (($(jobs -rp | wc -l) >= jobs_at_once)); do
        wait -n || true
    done
    echo "fuzz.sh: running $target for $seconds s (log: $build/logs/$target.log)"
    run_target "$target" &
done
wait

summaries=()
status=0
for target in "${targets[@]}"; do
    if summary=$(summarise "$target" "$build/logs/$target.log" "$build/artifacts/$target"); then
        summaries+=("$summary")
    else
        summaries+=("$summary")
        status=1
    fi
done

printf '%s\n' "${summaries[@]}"
if ((status != 0)); then
    echo "fuzz.sh: faults found; the inputs are in $build/artifacts/" >&2
fi
exit "$status"
