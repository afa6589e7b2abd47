#!/usr/bin/env bash
# Start-up of the two editions, each beside its fair limit, on copies of the demo knowledge base:
#   klio    from its start to the About box shown, beside a minimal Qt dialog (klio_qt_dialog)
#           started the same way, on a private Xvfb display;
#   kliodos from its start to its last row drawn on a pseudo-terminal of 80x25, beside a program
#           that draws a full screen (bench/terminal_bench.py, which also measures the idle
#           wake-ups and the writes per key).
# Every program is started directly (no shell, no tmux); one warm-up run each, then the pair
# alternates; the median of each and their ratio are printed.
# Usage: bench/startup.sh [BUILD] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-9}
here=$(dirname "${BASH_SOURCE[0]}")
klio=$build/desktop/klio
dialog=$build/bench/klio_qt_dialog
kliodos=$build/textmode/kliodos
demo=$build/data/demo-kb
for tool in Xvfb xdotool python3 strace; do
    command -v "$tool" >/dev/null || { echo "startup bench: $tool is not installed" >&2; exit 1; }
done
[ -x "$kliodos" ] && [ -x "$build/bench/klio_full_screen" ] && [ -f "$demo/predmets.txt" ] ||
    { echo "startup bench: build kliodos, klio_full_screen and the demo first (make build)" >&2; exit 1; }

echo "start-up, idle and keys (median of $runs, alternated after a warm-up)"
python3 "$here/terminal_bench.py" "$kliodos" "$build/bench/klio_full_screen" "$demo" "$runs"

if [ ! -x "$klio" ] || [ ! -x "$dialog" ]; then
    echo "  klio: not built, skipped"
    exit 0
fi
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/klio" "$work/config"
cp "$demo"/* "$work/klio"/
export XDG_CONFIG_HOME=$work/config LANG=C.UTF-8 LC_ALL=C.UTF-8

now_us() { echo $(($(date +%s%N) / 1000)); }
fail() {
    echo "startup bench: $*" >&2
    exit 1
}
source "$here/../scripts/xvfb-display.sh"
xvfb_start "$work" || fail "no Xvfb display"
shown() { [ -n "$(xdotool search --onlyvisible --name '^О программе$' 2>/dev/null)" ]; }
# Polls with a short sleep between looks, so that the poll does not take the cores the program
# being timed needs.
wait_until() {
    local until=$((SECONDS + 30))
    until "$@"; do
        ((SECONDS < until)) || fail "timed out on $*"
        sleep 0.002
    done
}
# One start of a program to its window shown, in microseconds.
start_once() {
    local start pid
    start=$(now_us)
    (cd "$work/klio" && exec "$1") >/dev/null 2>&1 &
    pid=$!
    wait_until shown
    echo $(($(now_us) - start))
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    wait_until eval '! shown'
}
start_once "$klio" >/dev/null
start_once "$dialog" >/dev/null
for ((i = 0; i < runs; i++)); do
    start_once "$klio" >>"$work/klio.times"
    start_once "$dialog" >>"$work/dialog.times"
done
median_ms() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }
klio_ms=$(median_ms <"$work/klio.times")
dialog_ms=$(median_ms <"$work/dialog.times")
awk -v a="$klio_ms" -v b="$dialog_ms" -v n="$runs" 'BEGIN {
    printf "  %-40s %8.1f ms  reference %7.1f ms  ratio %6.2f  (median of %d)\n",
        "start to About shown: klio / Qt dialog", a, b, a / b, n }'
