#!/usr/bin/env bash
# CSV import of a 20 MB table of activities, ours (the whole import entry: file read, text
# decoding, CSV records, rows to scenario, pretty size against the limit; and the steps up to the
# scenario alone) next to Python's csv module reading the same file into rows. Then one
# competencies cell of 320,000 names. Runs alternate so that
# both see the same machine load; prints every run, then best and median wall-clock and CPU
# times of each and their ratios (CPU time is the steadier figure on a busy machine).
# Usage: bench/import/csv-vs-python.sh [build folder, default build/release]   (RUNS=n, default 7)
set -euo pipefail
build=${1:-build/release}
bin="$build/bench/import/bench_csv"
runs=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file="$tmp/table.csv"
"$bin" generate "$file" 20
ls -l "$file" | awk '{printf "file: %d bytes\n", $5}'
: > "$tmp/ours"
: > "$tmp/python"
: > "$tmp/whole"
for i in $(seq "$runs"); do
    "$bin" read "$file" | tee -a "$tmp/ours"
    "$bin" import "$file" | tee -a "$tmp/whole"
    python3 -c 'import csv, sys, time, resource
t, c = time.perf_counter(), time.process_time()
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
r, c = time.perf_counter() - t, time.process_time() - c
print(f"python rows {r:.3f} s, cpu {c:.3f} s ({len(rows)} rows), peak {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024} MB")' "$file" | tee -a "$tmp/python"
done
python3 - "$tmp/ours" "$tmp/python" "$tmp/whole" <<'PY'
import re, statistics, sys
def column(path, pattern):
    return [float(m.group(1)) for l in open(path) if (m := re.search(pattern, l))]
py_wall = column(sys.argv[2], r"rows ([0-9.]+) s")
py_cpu = column(sys.argv[2], r"cpu ([0-9.]+) s")
for label, ours, py in [
        ("whole import, wall", column(sys.argv[3], r"import ([0-9.]+) s"), py_wall),
        ("whole import, cpu", column(sys.argv[3], r"cpu ([0-9.]+) s"), py_cpu),
        ("to the scenario, wall", column(sys.argv[1], r"total ([0-9.]+) s"), py_wall),
        ("to the scenario, cpu", column(sys.argv[1], r"cpu ([0-9.]+) s"), py_cpu)]:
    print(f"{label:22} min: ours {min(ours):.3f} s, python {min(py):.3f} s, ratio {min(ours) / min(py):.2f}; "
          f"median: ours {statistics.median(ours):.3f} s, python {statistics.median(py):.3f} s, "
          f"ratio {statistics.median(ours) / statistics.median(py):.2f} (goal <= 0.7)")
PY
for i in $(seq 3); do "$bin" cell 320000; done
