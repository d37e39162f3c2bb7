#!/usr/bin/env bash
# Opening and writing a 19 MB scenario file beside Python's json module, on the same files:
#   open           whole process: file -> scenario through the import entry, against
#                  python3 -c 'json.loads(open(f, "rb").read())', on the application's pretty
#                  file and on the same scenario written compact
#   parse+decode   in process, bytes in memory -> scenario, against json.loads alone
#   write          in process, scenario -> pretty file bytes, against Python's C encoder
#                  (compact, sort_keys, ensure_ascii=False, encoded to UTF-8)
# Runs alternate ours and Python's so that both see the same load; prints min and median of each
# and their ratios. Usage: bench/open/open-vs-python.sh [build folder, default build/release]
# (RUNS=n, default 7).
set -euo pipefail
build=${1:-build/release}
bin="$build/bench/open/bench_open"
runs=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin" generate "$tmp/pretty.json" 19 >/dev/null
"$bin" generate "$tmp/compact.json" 19 compact >/dev/null
python3 - "$bin" "$tmp" "$runs" <<'PY'
import os, re, statistics, subprocess, sys, time
bin, tmp, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
files = {name: f"{tmp}/{name}.json" for name in ("pretty", "compact")}
for name, path in files.items():
    print(f"{name}: {os.path.getsize(path)} bytes")

def whole(command):
    start = time.perf_counter()
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - start, out

def seconds(out):
    return [float(x) for x in re.findall(r"^seconds ([0-9.]+)", out, re.M)]

def python_in_process(code, path):
    return seconds(subprocess.run([sys.executable, "-c", code, path], check=True,
                                  capture_output=True, text=True).stdout)

def report(label, ours, peer, goal):
    print(f"{label:22} ours min {min(ours):.4f} s median {statistics.median(ours):.4f} s | "
          f"python min {min(peer):.4f} s median {statistics.median(peer):.4f} s | "
          f"ratio min {min(ours) / min(peer):.2f} median "
          f"{statistics.median(ours) / statistics.median(peer):.2f} (goal <= {goal})")

peer_open = [sys.executable, "-c", 'import json,sys; json.loads(open(sys.argv[1],"rb").read())']
loads_timed = '''import json, sys, time
raw = open(sys.argv[1], "rb").read()
for _ in range(3):
    t = time.perf_counter(); json.loads(raw); print(f"seconds {time.perf_counter() - t:.4f}")'''
dumps_timed = '''import json, sys, time
obj = json.loads(open(sys.argv[1], "rb").read())
for _ in range(3):
    t = time.perf_counter(); json.dumps(obj, sort_keys=True, ensure_ascii=False).encode()
    print(f"seconds {time.perf_counter() - t:.4f}")'''

for name, path in files.items():
    ours, peer, peaks = [], [], []
    for i in range(runs + 1):  # the first round warms the caches and is not counted
        a, out = whole([bin, "open", path])
        b, _ = whole(peer_open + [path])
        if i:
            ours.append(a)
            peer.append(b)
            peaks += [int(x) for x in re.findall(r"peak ([0-9]+) MB", out)]
    report(f"open {name}", ours, peer, 0.5)
    size = os.path.getsize(path) / 2**20
    print(f"{'':22} peak memory of the open: {max(peaks)} MB, {max(peaks) / size:.1f} x the file (goal <= 4)")

for name, path in files.items():
    ours, peer = [], []
    for _ in range(runs):
        ours += seconds(subprocess.run([bin, "parse-decode", path, "3"], check=True,
                                       capture_output=True, text=True).stdout)
        peer += python_in_process(loads_timed, path)
    report(f"parse+decode {name}", ours, peer, 0.4)

ours, peer = [], []
for _ in range(runs):
    ours += seconds(subprocess.run([bin, "write", files["pretty"], "3"], check=True,
                                   capture_output=True, text=True).stdout)
    peer += python_in_process(dumps_timed, files["pretty"])
report("write (ours pretty)", ours, peer, 0.5)
PY
