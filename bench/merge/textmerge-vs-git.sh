#!/usr/bin/env bash
# Times TextMerge on 10,000- and 100,000-line texts with scattered edits beside `git merge-file -p`
# on the same three files (git's start-up included; at 100,000 lines it no longer dominates), and
# checks that both produce the same text.
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/merge/bench_merge"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$bench" --write-text-files "$tmp" 100000
git merge-file -p "$tmp/local.txt" "$tmp/base.txt" "$tmp/remote.txt" > "$tmp/git.txt"
if cmp -s "$tmp/git.txt" "$tmp/merged.txt"; then
    echo "same result as git merge-file"
else
    echo "results differ from git merge-file" >&2
    exit 1
fi

# Interleaved runs, so that both see the same load on a shared machine.
"$bench" --benchmark_filter='TextMerge|GitMergeFile' --benchmark_repetitions=5 --benchmark_min_time=0.3 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
