#!/usr/bin/env bash
# Streams a 20 MB SSE chat answer from one local server into Lumetra's reader and into python3,
# and prints min and median of each. Usage: bench/ai_clients/sse.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/dev}
runs=${2:-9}
portfile=$(mktemp)
python3 "$here/sse_peer.py" serve "$portfile" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$portfile"' EXIT
for _ in $(seq 50); do [ -s "$portfile" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$portfile")/v1"
summary() {
    local out times peak
    out=$(cat)
    times=$(grep '^run' <<<"$out" | sed 's/.*: \([0-9.]*\) ms.*/\1/' | sort -g)
    peak=$(grep '^peak' <<<"$out" | awk '{print $3}')
    awk -v name="$1" -v peak="$peak" '{ t[NR] = $1 }
        END { printf "%-8s min %.1f ms  median %.1f ms  peak %d kB\n", name, t[1], t[int((NR + 1) / 2)], peak }' <<<"$times"
}
"$build/bench/ai_clients/bench_sse_stream" "$url" "$runs" | summary lumetra
python3 "$here/sse_peer.py" read "$url" "$runs" | summary python3
