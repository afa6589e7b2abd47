# What the Xvfb end-to-end scripts of klio share: a private display and waiting for windows by
# name. Source it after defining `work` (a scratch directory), `xvfb_pid`, `klio_pid` and `fail`.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-display.sh"

# Every X client call is bounded, so that a stuck server fails the test instead of hanging it.
xdo() { timeout 10 xdotool "$@"; }
deadline() { echo $((SECONDS + ${1:-30})); }
running() { kill -0 "$klio_pid" 2>/dev/null; }

# A private display that takes clients, and the default developer password.
start_xvfb() {
    rm -f "$work/displayfd"
    xvfb_start "$work" || fail "Xvfb reported no display"
    export XDG_CONFIG_HOME="$work/config"
    # Where klio writes the lesson files its viewers show.
    mkdir -p -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run"
    # Reported is not always accepting yet on a loaded machine: wait until a client gets in.
    local until
    until=$(deadline)
    until xdo getdisplaygeometry >/dev/null 2>&1; do
        ((SECONDS < until)) || fail "display $DISPLAY accepts no client"
        sleep 0.05
    done
}

# The id of the window whose title matches the regular expression, once it is shown; klio
# (while it is started) must not end meanwhile.
window_named() {
    local until id
    until=$(deadline)
    while ((SECONDS < until)); do
        id=$(xdo search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        [ -z "$klio_pid" ] || running || fail "klio ended while waiting for '$1'"
        sleep 0.05
    done
    fail "no window '$1'"
}
wait_gone() {
    local until
    until=$(deadline)
    while ((SECONDS < until)); do
        [ -z "$(xdo search --onlyvisible --name "$1" 2>/dev/null || true)" ] && return 0
        sleep 0.05
    done
    fail "window '$1' stays"
}
# The window's pixels, without any metadata that would differ between two shots.
shot() { timeout 10 import -window "$1" "ppm:$2" 2>/dev/null; }
keys() {
    xdo windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdo key --clearmodifiers "$@"
}
