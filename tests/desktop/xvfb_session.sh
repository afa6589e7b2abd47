# What the Xvfb end-to-end scripts of klio share: a private display and waiting for windows by
# name. Source it after defining `work` (a scratch directory), `xvfb_pid`, `klio_pid` and `fail`.

# Xvfb picks a free display itself and reports its number once it accepts clients.
start_xvfb() {
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/displayfd" 2>/dev/null &
    xvfb_pid=$!
    read -r -t 30 number <"$work/displayfd" || fail "Xvfb reported no display"
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    export XDG_CONFIG_HOME="$work/config"  # the default developer password
    # Reported is not always accepting yet on a loaded machine: wait until a client gets in.
    local until=$((SECONDS + 30))
    until xdpyinfo >/dev/null 2>&1; do
        ((SECONDS < until)) || fail "display $DISPLAY accepts no client"
        sleep 0.05
    done
}

deadline() { echo $((SECONDS + ${1:-30})); }
running() { kill -0 "$klio_pid" 2>/dev/null; }

# The id of the window whose title matches the regular expression, once it is shown; klio
# (while it is started) must not end meanwhile.
window_named() {
    local until id
    until=$(deadline)
    while ((SECONDS < until)); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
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
        [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ] && return 0
        sleep 0.05
    done
    fail "window '$1' stays"
}
# The window's pixels, without any metadata that would differ between two shots.
shot() { import -window "$1" "ppm:$2" 2>/dev/null; }
keys() {
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    shift
    xdotool key --clearmodifiers "$@"
}
