#!/usr/bin/env bash
# Times TextMerge on a 10,000-line text with scattered edits beside `git merge-file -p` on the
# same three files, and checks that both produce the same text.
set -euo pipefail
build=${1:-build/release}
runs=${RUNS:-50}
bench="$build/bench/merge/bench_merge"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bench" --write-text-files "$tmp"
git merge-file -p "$tmp/local.txt" "$tmp/base.txt" "$tmp/remote.txt" > "$tmp/git.txt"
if cmp -s "$tmp/git.txt" "$tmp/merged.txt"; then
    echo "same result as git merge-file"
else
    echo "results differ from git merge-file" >&2
    exit 1
fi

start=$(date +%s%N)
for _ in $(seq "$runs"); do
    git merge-file -p "$tmp/local.txt" "$tmp/base.txt" "$tmp/remote.txt" > /dev/null
done
end=$(date +%s%N)
awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "git merge-file -p: %.2f ms per merge (process included, %d runs)\n", ns / n / 1e6, n }'

"$bench" --benchmark_filter='TextMerge' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
