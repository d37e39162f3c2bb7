#!/usr/bin/env bash
# CSV import of a 20 MB table of activities, ours (file read, text decoding, CSV records, rows to
# scenario) next to Python's csv module reading the same file into rows. Runs alternate so that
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
for i in $(seq "$runs"); do
    "$bin" read "$file" | tee -a "$tmp/ours"
    python3 -c 'import csv, sys, time, resource
t, c = time.perf_counter(), time.process_time()
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.reader(f))
r, c = time.perf_counter() - t, time.process_time() - c
print(f"python rows {r:.3f} s, cpu {c:.3f} s ({len(rows)} rows), peak {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024} MB")' "$file" | tee -a "$tmp/python"
done
python3 - "$tmp/ours" "$tmp/python" <<'PY'
import re, statistics, sys
def column(path, pattern):
    return [float(m.group(1)) for l in open(path) if (m := re.search(pattern, l))]
for label, ours, py in [
        ("wall", column(sys.argv[1], r"total ([0-9.]+) s"), column(sys.argv[2], r"rows ([0-9.]+) s")),
        ("cpu", column(sys.argv[1], r"cpu ([0-9.]+) s"), column(sys.argv[2], r"cpu ([0-9.]+) s"))]:
    print(f"{label:4} best:   ours {min(ours):.3f} s, python {min(py):.3f} s, ratio {min(ours) / min(py):.2f}")
    print(f"{label:4} median: ours {statistics.median(ours):.3f} s, python {statistics.median(py):.3f} s, "
          f"ratio {statistics.median(ours) / statistics.median(py):.2f}")
PY
