#!/usr/bin/env bash
# Start-up time of the application under Xvfb: launch to a drawn start window, and launch with a
# scenario of 500 activities to a drawn document window. The application reports its first paint
# and quits when LUMETRA_BENCH_FIRST_PAINT is set. Each run is a new process; the first run of
# each figure is the coldest (the file cache is left as it is). Goals: 0.8 s and 0.5 s.
# Usage: bench/app/startup.sh [build dir, default build/release]   (RUNS=n, default 7)
set -euo pipefail
source "$(dirname "$0")/first-paint.sh" "$@"

make_scenario "$tmp/big.json" 500
ls -l "$tmp/big.json" | awk '{printf "scenario: 500 activities, %.0f kB\n", $5/1e3}'

report() {
    local label=$1 goal=$2
    shift 2
    local times=("$@")
    local sorted
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    local median
    median=$(sed -n "$(((${#times[@]} + 1) / 2))p" <<<"$sorted")
    printf '%s: first %s s, median %s s of %d (goal %s s) runs: %s\n' "$label" "${times[0]}" \
        "$median" "${#times[@]}" "$goal" "${times[*]}"
}

start_times=()
for _ in $(seq "$runs"); do start_times+=("$(measure start)"); done
editor_times=()
for i in $(seq "$runs"); do
    # A fresh copy each time: a window may adopt or rename its file.
    cp "$tmp/big.json" "$tmp/run$i.json"
    editor_times+=("$(measure editor "$tmp/run$i.json")")
done
report "start window" 0.8 "${start_times[@]}"
report "500-activity scenario" 0.5 "${editor_times[@]}"
