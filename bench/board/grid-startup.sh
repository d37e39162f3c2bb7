#!/usr/bin/env bash
# Launch to a drawn document window under Xvfb for a 500-activity scenario stored with the grid
# layout, next to the same scenario in the columns layout. The application reports its first
# paint and quits when LUMETRA_BENCH_FIRST_PAINT is set; each run is a new process.
# Goal for the grid: 0.5 s. Usage: bench/board/grid-startup.sh [build dir, default build/release]
# (RUNS=n, default 7)
set -euo pipefail
source "$(dirname "$0")/../app/first-paint.sh" "$@"

make_scenario "$tmp/columns.json" 500
python3 - "$tmp/columns.json" "$tmp/grid.json" <<'PY'
import json, sys
scenario = json.load(open(sys.argv[1]))
scenario.setdefault("meta", {})["boardLayout"] = "grid"
json.dump(scenario, open(sys.argv[2], "w"), ensure_ascii=False)
PY

for layout in grid columns; do
    times=()
    for i in $(seq "$runs"); do
        cp "$tmp/$layout.json" "$tmp/run-$layout-$i.json"
        times+=("$(measure editor --pane=board "$tmp/run-$layout-$i.json")")
    done
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    printf '%s layout, 500 activities: min %s s, median %s s of %d runs: %s\n' "$layout" \
        "$(head -1 <<<"$sorted")" "$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")" "$runs" \
        "${times[*]}"
done
