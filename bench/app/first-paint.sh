# Sourced by the start-up benchmarks with their arguments: reruns the caller under Xvfb, keeps the
# user's folders and settings out of it as in the tests, and sets $build, $bin, $runs and $tmp
# (removed on exit). make_scenario FILE ACTIVITIES [LAYOUT] writes a teacher's realistic scenario
# (the shared teacher-year tool, or LUMETRA_TEACHER_YEAR). measure KIND ARGS... prints the seconds
# from launching the application with ARGS to the first paint of a KIND window; the application
# reports it and quits when LUMETRA_BENCH_FIRST_PAINT is set.
build=$(cd "${1:-build/release}" && pwd)
if [ -z "${LUMETRA_BENCH_IN_XVFB:-}" ]; then
    LUMETRA_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build"
fi
bin="$build/src/lumetra"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
teacher_year=${LUMETRA_TEACHER_YEAR:-$root/../shared/tools/teacher-year}
[ -f "$teacher_year" ] || { echo "no teacher-year tool at $teacher_year" >&2; exit 2; }
# From the project root, so the competencies are the bundled catalogue's.
make_scenario() {
    (cd "$root" && python3 "$teacher_year" scenario "$2" "$1" --layout "${3:-columns}")
}
runs=${RUNS:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp"/{home,config,data,cache,runtime}
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

measure() {
    local kind=$1
    shift
    local start out
    start=$(date +%s%N)
    out=$(LUMETRA_BENCH_FIRST_PAINT=1 timeout 30 "$bin" "$@" 2>/dev/null | grep '^first-paint ') || {
        echo "no first paint reported" >&2
        return 1
    }
    read -r _ seen at <<<"$out"
    [ "$seen" = "$kind" ] || { echo "expected the $kind window, got $seen" >&2; return 1; }
    awk -v a="$start" -v b="$at" 'BEGIN { printf "%.3f\n", (b - a) / 1e9 }'
}
