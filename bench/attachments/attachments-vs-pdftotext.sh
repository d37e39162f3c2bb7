#!/usr/bin/env bash
# A 300-page PDF written by LibreOffice, read as an attachment (Qt Pdf, normalisation, the cut at
# 100,000 characters) next to `pdftotext` writing the whole text, runs alternating so both sides
# see the same machine load. Prints every run, then best and median wall-clock times.
# Usage: bench/attachments/attachments-vs-pdftotext.sh [build folder, default build/release]
#        (RUNS=n, default 7)
set -euo pipefail
build=${1:-build/release}
bin="$build/bench/attachments/bench_attachments"
runs=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 - "$tmp/course.rtf" <<'PY'
import sys
pages = []
for p in range(1, 301):
    lines = [f"Page {p}, ligne {l} : les \\u233?l\\u232?ves observent, mesurent et notent leurs r\\u233?sultats." for l in range(1, 31)]
    pages.append("\\par\n".join(lines))
open(sys.argv[1], "w").write("{\\rtf1\\ansi\n" + "\\page\n".join(pages) + "}\n")
PY
soffice --headless --convert-to pdf --outdir "$tmp" "$tmp/course.rtf" >/dev/null 2>&1
pdfinfo "$tmp/course.pdf" | grep -E '^(Pages|File size)'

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
    o=$("$bin" "$tmp/course.pdf" | sed -E 's/.* ([0-9.]+) s, cpu.*/\1/')
    p=$(peer_time pdftotext -enc UTF-8 "$tmp/course.pdf" -)
    echo "ours $o pdftotext $p" | tee -a "$tmp/results"
done
python3 - "$tmp/results" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
ours = [float(r[1]) for r in rows]
peer = [float(r[3]) for r in rows]
print(f"best:   ours {min(ours):.3f} s, pdftotext {min(peer):.3f} s, ratio {min(ours) / min(peer):.2f}")
print(f"median: ours {statistics.median(ours):.3f} s, pdftotext {statistics.median(peer):.3f} s, ratio {statistics.median(ours) / statistics.median(peer):.2f}")
PY
