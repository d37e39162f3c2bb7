#!/bin/sh
# Scan of 2,000 scenario files of about 50 KB: our scanner beside Python's C JSON parser reading
# the same files on a process pool of the same width. The machine is shared: min and median.
set -e
build=${1:-build/dev}
folder=${2:-/tmp/lumetra-scan-bench}
threads=${THREADS:-4}
[ -d "$folder" ] || "$build/bench/library/bench_scan" generate "$folder" 2000 50
BENCH_THREADS=$threads "$build/bench/library/bench_scan" run "$folder" 7
python3 - "$folder" "$threads" <<'PY'
import json, os, sys, time, statistics
from concurrent.futures import ProcessPoolExecutor
folder, threads = sys.argv[1], int(sys.argv[2])
def read(path):
    with open(path, 'rb') as f:
        data = json.loads(f.read())
    return (data.get('meta', {}).get('name') or 'Sans titre', data.get('_lumetraMac'))
def scan(pool):
    names = [os.path.join(folder, n) for n in os.listdir(folder) if n.lower().endswith('.json')]
    stats = [(p, os.stat(p).st_mtime) for p in names]
    items = list(pool.map(read, names, chunksize=32))
    return sorted(zip(stats, items), key=lambda e: -e[0][1])
with ProcessPoolExecutor(threads) as pool:
    scan(pool)
    times = []
    for _ in range(7):
        t = time.perf_counter(); scan(pool); times.append(time.perf_counter() - t)
print("python json, %d processes  warm cache   time min %.3f s  median %.3f s" % (threads, min(times), statistics.median(times)))
PY
