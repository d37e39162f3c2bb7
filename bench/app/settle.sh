#!/usr/bin/env bash
# Launch of the application with a scenario file under Xvfb, in each board layout: to the first
# paint of the document window, to settled (the application and every process it started have
# stopped using the processor: no clock tick for 300 ms), and the memory it holds then: the main
# process's resident memory and the proportional memory of it and every process it started (the
# typesetting helper's and its web engine's), together.
# Each figure is the median of RUNS new processes, on a teacher's realistic scenario. Goals at
# 2,000 activities: first paint 0.5 s, settled 1 s, 200 MB for the main process, 300 MB for all;
# settled at 10,000 activities 3 s.
# Prints one line per layout and size: "LAYOUT SIZE first-paint S settled S rss-mb MB pss-mb MB",
# then the runs. A run that does not settle within TIMEOUT seconds counts as TIMEOUT and is named.
# PANE opens another pane than the board (analysis, chronology: goal 0.3 s to first paint at
# 2,000 activities); its lines start with the pane's name. FORMULAS=1 gives the activities on
# screen at launch the scenario's formulas (inline and display), so that the typesetting helper
# starts and counts; its lines start with "formulas", and a line "LAYOUT SIZE helper-quit rss-mb
# MB pss-mb MB" follows with the memory once the helper has quit after its idle time, what the
# teacher has with the formulas on screen (">never" when it did not quit within 10 s).
# Usage: bench/app/settle.sh [build dir, default build/release]
#   (SIZES="1000 2000", LAYOUTS="list columns grid", RUNS=3, TIMEOUT=60, PANE=board)
set -euo pipefail
source "$(dirname "$0")/first-paint.sh" "$@"
sizes=${SIZES:-1000 2000}
layouts=${LAYOUTS:-list columns grid}
runs=${RUNS:-3}
timeout_s=${TIMEOUT:-60}
pane=${PANE:-board}
label=
[ "$pane" = board ] || label="$pane "
[ -z "${FORMULAS:-}" ] || label="${label}formulas "

# The first moment's activities take descriptions with the formulas found elsewhere in the file.
with_formulas() {
    python3 - "$1" <<'PY'
import json, sys
path = sys.argv[1]
data = json.load(open(path, encoding="utf-8"))
activities = [a for s in data["sessions"] for a in s["activities"]]
inline = next(a["description"] for a in activities if "$" in a["description"] and "$$" not in a["description"])
display = next(a["description"] for a in activities if "$$" in a["description"])
for i, a in enumerate(data["sessions"][0]["activities"]):
    a["description"] = display if i % 2 else inline
json.dump(data, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
}

# The process and all its descendants.
tree() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1"); do tree "$child"; done
}

# Clock ticks of the process tree: formulas are typeset in a child process while the main one
# waits, so the main process alone goes quiet before the formulas are on screen.
cpu_ticks() {
    local pid total=0 t
    [ -e "/proc/$1/stat" ] || return 1
    for pid in $(tree "$1"); do
        t=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) || t=0
        total=$((total + ${t:-0}))
    done
    echo "$total"
}

# Whether the typesetting helper runs (its name, cut to 15 characters by the kernel).
typesetting() {
    local pid
    for pid in $(tree "$1"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != lumetra-typeset ] || return 0
    done
    return 1
}

# Proportional memory of the process tree, in MB.
tree_pss() {
    local pid total=0 kb
    for pid in $(tree "$1"); do
        kb=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null) || kb=0
        total=$((total + ${kb:-0}))
    done
    awk -v k="$total" 'BEGIN { printf "%.0f", k / 1024 }'
}

# FILE → "seconds-to-settled rss-mb pss-mb rest-rss-mb rest-pss-mb", the seconds prefixed by ">"
# when it never settled; the last two, with FORMULAS, once the typesetting helper has quit.
settled() {
    local start pid ticks last changed now rss pss rest_rss=- rest_pss=- i
    start=$(date +%s%N)
    "$bin" --pane="$pane" "$1" >/dev/null 2>&1 &
    pid=$!
    last=-1
    changed=$start
    while :; do
        sleep 0.05
        now=$(date +%s%N)
        ticks=$(cpu_ticks "$pid") || { echo "the application stopped" >&2; return 1; }
        [ -n "$ticks" ] || { echo "the application stopped" >&2; return 1; }
        if [ "$ticks" != "$last" ]; then
            last=$ticks
            changed=$now
        elif [ $((now - changed)) -ge 300000000 ]; then
            break
        fi
        if [ $((now - start)) -ge $((timeout_s * 1000000000)) ]; then
            changed=0
            break
        fi
    done
    rss=$(awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")
    pss=$(tree_pss "$pid")
    if [ -n "${FORMULAS:-}" ]; then
        for i in $(seq 200); do
            typesetting "$pid" || break
            sleep 0.05
        done
        if ! typesetting "$pid"; then
            # Its web engine's processes end just after it.
            sleep 0.3
            rest_rss=$(awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")
            rest_pss=$(tree_pss "$pid")
        fi
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$changed" -eq 0 ]; then
        echo ">$timeout_s $rss $pss $rest_rss $rest_pss"
    else
        awk -v a="$start" -v b="$changed" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
        echo " $rss $pss $rest_rss $rest_pss"
    fi
}

median() { printf '%s\n' "$@" | tr -d '>' | sort -g | sed -n "$((($# + 1) / 2))p"; }
# The median of settling times keeps the mark of a run that never settled.
median_settled() {
    local m
    m=$(median "$@")
    awk -v m="$m" -v t="$timeout_s" 'BEGIN { exit !(m + 0 >= t + 0) }' && m=">$m"
    echo "$m"
}

for size in $sizes; do
    for layout in $layouts; do
        make_scenario "$tmp/$layout-$size.json" "$size" "$layout"
        [ -z "${FORMULAS:-}" ] || with_formulas "$tmp/$layout-$size.json"
        paints=()
        settles=()
        memory=()
        shared=()
        rest=()
        rest_shared=()
        for i in $(seq "$runs"); do
            # A fresh copy each time: a window may adopt or rename its file.
            cp "$tmp/$layout-$size.json" "$tmp/run.json"
            paints+=("$(measure editor --pane="$pane" "$tmp/run.json")")
            cp "$tmp/$layout-$size.json" "$tmp/run.json"
            read -r s m p rm rp <<<"$(settled "$tmp/run.json")"
            settles+=("$s")
            memory+=("$m")
            shared+=("$p")
            rest+=("$rm")
            rest_shared+=("$rp")
        done
        printf '%s%s %s first-paint %s settled %s rss-mb %s pss-mb %s\n' "$label" "$layout" \
            "$size" "$(median "${paints[@]}")" "$(median_settled "${settles[@]}")" \
            "$(median "${memory[@]}")" "$(median "${shared[@]}")"
        printf '  runs: first paint %s s; settled %s s; memory %s MB; all processes %s MB\n' \
            "${paints[*]}" "${settles[*]}" "${memory[*]}" "${shared[*]}"
        if [ -n "${FORMULAS:-}" ]; then
            if [[ " ${rest[*]} " == *" - "* ]]; then
                quit_rss=">never" quit_pss=">never"
            else
                quit_rss=$(median "${rest[@]}") quit_pss=$(median "${rest_shared[@]}")
            fi
            printf '%s%s %s helper-quit rss-mb %s pss-mb %s\n' "$label" "$layout" "$size" \
                "$quit_rss" "$quit_pss"
            printf '  runs: memory %s MB; all processes %s MB\n' "${rest[*]}" "${rest_shared[*]}"
        fi
    done
done
