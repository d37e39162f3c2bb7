#!/usr/bin/env bash
# Office import next to its peers, runs alternating so both sides see the same machine load:
#   ZIP:  four 20 MB deflated entries, ours (every entry inflated and checked) vs `unzip -p`
#   Word: a .docx of 5,000 paragraphs to a scenario vs `pandoc -f docx -t markdown`
#   Excel: 100,000 rows x 10 columns with shared strings to rows vs openpyxl in read-only mode
# Prints every run, then best and median wall-clock times and their ratios, then the peak
# resident memory of the Excel reading next to openpyxl's (/usr/bin/time -v).
# Usage: bench/office/office-vs-peers.sh [build folder, default build/release]   (RUNS=n, default 5)
set -euo pipefail
build=${1:-build/release}
bin="$build/bench/office/bench_office"
runs=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# openpyxl comes from Debian's python3-openpyxl, so the system interpreter runs it.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" "$(dirname "$0")/make-office-files.py" "$tmp"
ls -l "$tmp" | awk 'NR > 1 {printf "%s: %d bytes\n", $9, $5}'

openpyxl_rows='import openpyxl, sys
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = sum(1 for _ in wb.worksheets[0].iter_rows(values_only=True))
assert n == 100000, n'

peer_time() { # command... : prints wall seconds
    python3 - "$@" <<'PY'
import subprocess, sys, time
t = time.perf_counter()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(f"{time.perf_counter() - t:.3f}")
PY
}

: > "$tmp/results"
for i in $(seq "$runs"); do
    o=$("$bin" zip "$tmp/four.zip" | sed -E 's/.* ([0-9.]+) s, cpu.*/\1/')
    p=$(peer_time unzip -p "$tmp/four.zip")
    echo "zip ours $o peer $p" | tee -a "$tmp/results"
    o=$("$bin" docx "$tmp/paragraphs.docx" | sed -E 's/.* ([0-9.]+) s, cpu.*/\1/')
    p=$(peer_time pandoc -f docx -t markdown "$tmp/paragraphs.docx")
    echo "docx ours $o peer $p" | tee -a "$tmp/results"
    o=$("$bin" xlsx "$tmp/rows.xlsx" | sed -E 's/.* ([0-9.]+) s, cpu.*/\1/')
    p=$(peer_time "$py" -c "$openpyxl_rows" "$tmp/rows.xlsx")
    echo "xlsx ours $o peer $p" | tee -a "$tmp/results"
done
python3 - "$tmp/results" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
for kind, goal in [("zip", 1.2), ("docx", 0.1), ("xlsx", 0.5)]:
    ours = [float(r[2]) for r in rows if r[0] == kind]
    peer = [float(r[4]) for r in rows if r[0] == kind]
    print(f"{kind:4} best:   ours {min(ours):.3f} s, peer {min(peer):.3f} s, ratio {min(ours) / min(peer):.3f} (goal <= {goal})")
    print(f"{kind:4} median: ours {statistics.median(ours):.3f} s, peer {statistics.median(peer):.3f} s, "
          f"ratio {statistics.median(ours) / statistics.median(peer):.3f}")
PY
peak_mib() { # command... : prints the peak resident memory in MiB, whatever the exit status
    { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } | awk '/Maximum resident/ {printf "%.1f", $6 / 1024}'
}
ours_stream=$(peak_mib "$bin" xlsx "$tmp/rows.xlsx")
ours_rows=$(peak_mib "$bin" rows "$tmp/rows.xlsx")
ours_import=$(peak_mib "$bin" import "$tmp/rows.xlsx")
peer=$(peak_mib "$py" -c "$openpyxl_rows" "$tmp/rows.xlsx")
echo "xlsx peak memory: ours $ours_stream MiB rows streamed, $ours_rows MiB all rows held," \
    "$ours_import MiB through the import entry (which refuses the scenario past 20 MB);" \
    "openpyxl read-only $peer MiB (goal <= 2x)"
