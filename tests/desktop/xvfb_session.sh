# What the Xvfb end-to-end scripts of klio share: a private display, waiting for windows by
# name, and the one way they wait for anything. Source it after defining `work` (a scratch
# directory), `xvfb_pid`, `klio_pid` and `fail`.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-display.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e_poll.sh"

# Every X client call is bounded, so that a stuck server fails the test instead of hanging it.
xdo() { timeout 10 xdotool "$@"; }
running() { kill -0 "$klio_pid" 2>/dev/null; }

# wait_until [SECONDS] WHAT COMMAND...: polls COMMAND until it succeeds; after SECONDS (30 when
# not given) the test fails with "WHAT".
wait_until() {
    local limit=30
    [[ "$1" =~ ^[0-9]+$ ]] && { limit=$1; shift; }
    local what=$1
    shift
    e2e_until "$limit" "$@" >/dev/null || fail "$what (waited ${limit} s)"
}

accepts_clients() { xdo getdisplaygeometry >/dev/null; }

# A private display that takes clients, and the default developer password.
start_xvfb() {
    rm -f "$work/displayfd"
    xvfb_start "$work" || fail "Xvfb reported no display"
    export XDG_CONFIG_HOME="$work/config"
    # Where klio writes the lesson files its viewers show.
    mkdir -p -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run"
    # Reported is not always accepting yet on a loaded machine: wait until a client gets in.
    wait_until "display $DISPLAY accepts no client" accepts_clients
}

wm_running() { timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# openbox with its stock configuration on the display, in wm_pid for the cleanup to end.
start_openbox() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    wait_until "openbox did not start" wm_running
}

# Copies of the programs into $work/bin for a student, who may not enter the folder of a build
# tree that only root may. A sanitizer build reads its leak suppressions when it starts: he gets
# a copy he may read.
student_programs() {
    local program
    for program in "$@"; do install -D -m 755 "$program" "$work/bin/$(basename "$program")"; done
    if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
        local suppressions=${LSAN_OPTIONS#*suppressions=}
        suppressions=${suppressions%%:*}
        install -m 644 "$suppressions" "$work/bin/lsan-suppressions.txt"
        export LSAN_OPTIONS=${LSAN_OPTIONS/"suppressions=$suppressions"/"suppressions=$work/bin/lsan-suppressions.txt"}
    fi
}

# The knowledge base in $work/kb as a student finds it: only the register may be written.
student_base() {
    chmod 444 "$work/kb"/*
    chmod 666 "$work/kb/jurnal.txt"
    chmod 555 "$work/kb"
}

# The id of the first shown window whose title matches the regular expression; 1 when none.
first_window() {
    local id
    id=$(xdo search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && echo "$id"
}
window_shown() { first_window "$1" >/dev/null; }
window_gone() { ! window_shown "$1"; }
# Shown, or no longer possible: the process `$2` (when given) has ended.
shown_or_ended() { window_shown "$1" || { [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null; }; }

# The id of the window whose title matches the regular expression, once it is shown; klio
# (while it is started) must not end meanwhile.
window_named() {
    wait_until "no window '$1'" shown_or_ended "$1" "$klio_pid"
    first_window "$1" || fail "klio ended while waiting for '$1'"
}
wait_gone() { wait_until "window '$1' stays" window_gone "$1"; }
# Waits until the process ends; fails when it still runs after 30 seconds or ended with a status
# other than 0.
wait_exit() {
    local pid=$1 what=$2
    wait_until "$what still runs" process_ended "$pid"
    wait "$pid" || fail "$what exit status $?"
}
process_ended() { ! kill -0 "$1" 2>/dev/null; }
# The window's pixels, without any metadata that would differ between two shots.
shot() { timeout 10 import -window "$1" "ppm:$2" 2>/dev/null; }
keys() {
    xdo windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdo key --clearmodifiers "$@"
}
