#!/usr/bin/env bash
# The size of a 2,000-activity scenario's Word and Excel exports next to the same content
# written by pandoc (from the Markdown export) and by openpyxl (from the export's table).
# Usage: bench/export/sizes-vs-peers.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
bin="$build/bench/export/bench_export"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# openpyxl comes from Debian's python3-openpyxl, so the system interpreter runs it.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$bin" scenario "$tmp/scenario.json" 2000
"$bin" file docx "$tmp/scenario.json" "$tmp/ours.docx"
"$bin" file xlsx "$tmp/scenario.json" "$tmp/ours.xlsx"
"$bin" file md "$tmp/scenario.json" "$tmp/ours.md"
"$bin" table "$tmp/table.json" 2000 >/dev/null
pandoc -f markdown -t docx -o "$tmp/pandoc.docx" "$tmp/ours.md"
"$py" - "$tmp/table.json" "$tmp/openpyxl.xlsx" <<'PY'
import json, sys
import openpyxl
book = openpyxl.Workbook(write_only=True)
sheet = book.create_sheet("Scénario")
for row in json.load(open(sys.argv[1], encoding="utf-8")):
    sheet.append(row)
book.save(sys.argv[2])
PY
size() { stat -c %s "$1"; }
echo "docx: ours $(size "$tmp/ours.docx") bytes, pandoc $(size "$tmp/pandoc.docx") bytes"
echo "xlsx: ours $(size "$tmp/ours.xlsx") bytes, openpyxl $(size "$tmp/openpyxl.xlsx") bytes"
