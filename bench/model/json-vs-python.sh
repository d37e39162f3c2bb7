#!/usr/bin/env bash
# Scenario file reading and writing, ours next to Python's json module on the same 19 MB file.
# bench/open/open-vs-python.sh times the whole open through the import entry.
set -euo pipefail
build=${1:-build/release}
bin="$build/bench/model/bench_json"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file="$tmp/big.json"
"$bin" generate "$file" 60000
ls -l "$file" | awk '{printf "file: %.1f MB\n", $5/1e6}'
for i in 1 2 3; do "$bin" read "$file"; done
python3 - "$file" <<'PY'
import json, sys, time, resource
raw = open(sys.argv[1], "rb").read()
t = time.perf_counter(); obj = json.loads(raw); r = time.perf_counter() - t
print(f"python read {r:.3f} s, peak {resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024} MB")
# The C encoder: with indent Python falls back to its pure-Python encoder, a weak peer.
t = time.perf_counter(); json.dumps(obj, sort_keys=True, ensure_ascii=False).encode(); w = time.perf_counter() - t
print(f"python write {w:.3f} s (C encoder, compact)")
PY
for i in 1 2 3; do "$bin" write "$file"; done
