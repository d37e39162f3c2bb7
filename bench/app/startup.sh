#!/usr/bin/env bash
# Start-up time of the application under Xvfb: launch to a drawn start window, and launch with a
# scenario of 500 activities to a drawn document window. The application reports its first paint
# and quits when LUMETRA_BENCH_FIRST_PAINT is set. Each run is a new process; the first run of
# each figure is the coldest (the file cache is left as it is). Goals: 0.8 s and 0.5 s.
# Usage: bench/app/startup.sh [build dir, default build/release]   (RUNS=n, default 7)
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
if [ -z "${LUMETRA_BENCH_IN_XVFB:-}" ]; then
    LUMETRA_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
bin="$build/src/lumetra"
maker="$build/bench/app/bench_make_scenario"
runs=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The user's folders and settings stay out of it, as in the tests.
mkdir -p "$tmp"/{home,config,data,cache,runtime}
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

"$maker" "$tmp/big.json" 500
ls -l "$tmp/big.json" | awk '{printf "scenario: 500 activities, %.0f kB\n", $5/1e3}'

# Prints the seconds from launch to the first paint of the given kind of window.
measure() {
    local kind=$1
    shift
    local start out
    start=$(date +%s%N)
    out=$(LUMETRA_BENCH_FIRST_PAINT=1 timeout 30 "$bin" "$@" 2>/dev/null | grep '^first-paint ') || {
        echo "no first paint reported" >&2
        return 1
    }
    read -r _ seen at <<<"$out"
    [ "$seen" = "$kind" ] || { echo "expected the $kind window, got $seen" >&2; return 1; }
    awk -v a="$start" -v b="$at" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}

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
