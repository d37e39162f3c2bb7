#!/usr/bin/env bash
# Launch to a drawn document window under Xvfb for a 500-activity scenario stored with the grid
# layout, next to the same scenario in the columns layout. The application reports its first
# paint and quits when LUMETRA_BENCH_FIRST_PAINT is set; each run is a new process.
# Goal for the grid: 0.5 s. Usage: bench/board/grid-startup.sh [build dir, default build/release]
# (RUNS=n, default 7)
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
mkdir -p "$tmp"/{home,config,data,cache,runtime}
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

"$maker" "$tmp/columns.json" 500
python3 - "$tmp/columns.json" "$tmp/grid.json" <<'PY'
import json, sys
scenario = json.load(open(sys.argv[1]))
scenario.setdefault("meta", {})["boardLayout"] = "grid"
json.dump(scenario, open(sys.argv[2], "w"), ensure_ascii=False)
PY

measure() {
    local start out
    start=$(date +%s%N)
    out=$(LUMETRA_BENCH_FIRST_PAINT=1 timeout 30 "$bin" --pane=board "$1" 2>/dev/null |
        grep '^first-paint ') || { echo "no first paint reported" >&2; return 1; }
    read -r _ seen at <<<"$out"
    [ "$seen" = editor ] || { echo "expected the editor window, got $seen" >&2; return 1; }
    awk -v a="$start" -v b="$at" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}

for layout in grid columns; do
    times=()
    for i in $(seq "$runs"); do
        cp "$tmp/$layout.json" "$tmp/run-$layout-$i.json"
        times+=("$(measure "$tmp/run-$layout-$i.json")")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    printf '%s layout, 500 activities: min %s s, median %s s of %d runs: %s\n' "$layout" \
        "$(head -1 <<<"$sorted")" "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" "$runs" \
        "${times[*]}"
done
