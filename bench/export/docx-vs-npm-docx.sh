#!/usr/bin/env bash
# A 5,000-activity scenario to .docx and .html (with their re-import), next to the npm docx
# package building the same document from the same texts. The machine is shared: min and median.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
bin="$build/bench/export/bench_export"
runs=${RUNS:-9}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin" content "$tmp/content.json" 5000
ours=$("$bin" docx "$tmp/ours.docx" 5000 "$runs")
echo "docx $ours"
echo "html $("$bin" html "$tmp/ours.html" 5000 "$runs")"
theirs=$(node bench/export/docx-document.js "$tmp/content.json" "$tmp/npm.docx" "$runs")
echo "$theirs"
a=$(sed -E 's/^[^:]*: ([0-9.]+) ms median.*/\1/' <<<"$ours")
b=$(sed -E 's/^[^:]*: ([0-9.]+) ms median.*/\1/' <<<"$theirs")
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio: %.3fx of npm docx, medians (goal <= 0.25x)\n", a / b }'
