# Sourced by the scripts that need a private X display: xvfb_start DIR starts Xvfb on a free
# display (it picks one itself and reports its number once it accepts clients), sets DISPLAY and
# xvfb_pid, and returns 1 when no display came up. -noreset: the server must not reset when its
# last client goes (a short-lived xdotool, or the program of the run before).
xvfb_start() {
    local number
    mkfifo "$1/displayfd"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$1/displayfd" 2>/dev/null &
    xvfb_pid=$!
    read -r -t 30 number <"$1/displayfd" || return 1
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}
