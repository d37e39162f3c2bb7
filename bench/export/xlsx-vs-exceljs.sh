#!/usr/bin/env bash
# A 5,000-activity scenario to .xlsx: ours next to exceljs writing the same table.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
bin="$build/bench/export/bench_export"
runs=${RUNS:-9}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin" table "$tmp/table.json" 5000
ours=$("$bin" xlsx "$tmp/ours.xlsx" 5000 "$runs")
echo "$ours"
theirs=$(node bench/export/exceljs-table.js "$tmp/table.json" "$tmp/exceljs.xlsx" "$runs")
echo "$theirs"
a=$(sed -E 's/^[^:]*: ([0-9.]+) ms.*/\1/' <<<"$ours")
b=$(sed -E 's/^[^:]*: ([0-9.]+) ms.*/\1/' <<<"$theirs")
awk -v a="$a" -v b="$b" 'BEGIN { printf "ratio: %.3fx of exceljs (goal <= 0.5x)\n", a / b }'
