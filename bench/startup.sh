#!/usr/bin/env bash
# Start-up time of the two editions, measured in one run on copies of the demo knowledge base:
# klio from its start to the About box shown (a private Xvfb display), kliodos from its start to
# the control panel drawn (a tmux terminal of 80x25). Prints the median of each and their ratio.
# Usage: bench/startup.sh [BUILD] [RUNS]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-9}
klio=$build/desktop/klio
kliodos=$build/textmode/kliodos
demo=$build/data/demo-kb
for tool in Xvfb xdotool tmux; do
    command -v "$tool" >/dev/null || { echo "startup bench: $tool is not installed" >&2; exit 1; }
done
[ -x "$klio" ] && [ -x "$kliodos" ] && [ -f "$demo/predmets.txt" ] ||
    { echo "startup bench: build klio, kliodos and the demo first (make build)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
socket="klio-bench-$$"
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/klio" "$work/kliodos" "$work/config"
cp "$demo"/* "$work/klio"/
cp "$demo"/* "$work/kliodos"/
export XDG_CONFIG_HOME=$work/config LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color

now_us() { echo $(($(date +%s%N) / 1000)); }
fail() {
    echo "startup bench: $*" >&2
    [ -s "$work/klio.log" ] && sed 's/^/klio: /' "$work/klio.log" >&2
    exit 1
}
# Waits (with a deadline) until the command succeeds; polls as fast as the command runs.
poll() {
    local until=$((SECONDS + 30))
    until "$@"; do
        ((SECONDS < until)) || fail "timed out on $*"
    done
}
median_ms() { sort -n | awk '{ v[NR] = $1 } END { m = v[int((NR + 1) / 2)]; printf "%.1f", m / 1000 }'; }

# klio, on a private X display.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb-display.sh"
xvfb_start "$work" || fail "no Xvfb display"
about_shown() { [ -n "$(xdotool search --onlyvisible --name '^О программе$' 2>/dev/null)" ]; }
for ((i = 0; i < runs; i++)); do
    start=$(now_us)
    (cd "$work/klio" && exec "$klio") >/dev/null 2>"$work/klio.log" &
    pid=$!
    poll about_shown
    echo $(($(now_us) - start)) >>"$work/klio.times"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    poll eval '! about_shown'
done

# kliodos: a fresh window of one tmux server per run.
tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 'sleep 100000'
for ((i = 0; i < runs; i++)); do
    start=$(now_us)
    pane=$(tmux -L "$socket" new-window -d -P -F '#{pane_id}' -t bench \
        "cd '$work/kliodos' && exec '$kliodos'")
    poll eval "tmux -L '$socket' capture-pane -p -t '$pane' | grep -q 'Alt-X Exit'"
    echo $(($(now_us) - start)) >>"$work/kliodos.times"
    tmux -L "$socket" kill-pane -t "$pane"
done

klio_ms=$(median_ms <"$work/klio.times")
kliodos_ms=$(median_ms <"$work/kliodos.times")
printf 'klio    start to the About box shown:   %8s ms (median of %d)\n' "$klio_ms" "$runs"
printf 'kliodos start to the control panel drawn: %6s ms (median of %d)\n' "$kliodos_ms" "$runs"
awk -v a="$klio_ms" -v b="$kliodos_ms" 'BEGIN { printf "ratio klio / kliodos: %.2f\n", a / b }'
