#!/usr/bin/env bash
# Builds the differential fuzzers with clang into build-fuzz/ (or
# $FUZZ_BUILD_DIR) and runs each for the given number of seconds (default
# 180), one after the other, from its committed seeds in tests/fuzz/corpus/.
# Prints per fuzzer the executions per second, the coverage reached and the
# result; exits non-zero when any fuzzer found a difference or a crash, whose
# input is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh [seconds] [fuzzer...]      e.g. scripts/fuzz.sh 20 repaint
#
# A longer run of every fuzzer at once:
#   FUZZ_JOBS=all nice -n 19 scripts/fuzz.sh 1800
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
seconds="${1:-180}"
shift || true
build="${FUZZ_BUILD_DIR:-build-fuzz}"
all=(repaint parse_number drop_text byte_range selection load bitmap_finder)
fuzzers=("$@")
[ ${#fuzzers[@]} -gt 0 ] || fuzzers=("${all[@]}")

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXELOR_FUZZ=ON \
    -DVEXELOR_BENCH=OFF >/dev/null
targets=()
for f in "${fuzzers[@]}"; do targets+=(--target "fuzz_$f"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}" >/dev/null

mkdir -p "$build/findings" "$build/logs"
# Runs one fuzzer; its working corpus grows in the build folder, the
# committed seeds stay as they are.
run_one() {
    local f="$1" corpus="$build/corpus/$1" log="$build/logs/$1.log"
    mkdir -p "$corpus"
    set +e
    "$build/tests/fuzz/fuzz_$f" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$f-" "$corpus" "tests/fuzz/corpus/$f" >"$log" 2>&1
    local code=$?
    set -e
    echo "$code" >"$log.code"
}
# The report line of one finished fuzzer.
report() {
    local f="$1" log="$build/logs/$1.log" code
    code="$(cat "$log.code")"
    local execs speed cov result
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    cov="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)"
    if [ "$code" -eq 0 ]; then
        result="no difference"
    else
        result="FAILED: $(ls -t "$build/findings/$f-"* 2>/dev/null | head -1) (see $log)"
    fi
    printf '%-14s %10s execs %8s exec/s  %-20s %s\n' "$f" "${execs:-?}" "${speed:-?}" "${cov:-cov: ?}" "$result"
    [ "$code" -eq 0 ]
}

if [ "${FUZZ_JOBS:-}" = all ]; then
    for f in "${fuzzers[@]}"; do run_one "$f" & done
    wait
else
    for f in "${fuzzers[@]}"; do run_one "$f"; done
fi
failed=0
for f in "${fuzzers[@]}"; do report "$f" || failed=1; done
exit "$failed"
