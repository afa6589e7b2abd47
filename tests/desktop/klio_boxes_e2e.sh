#!/usr/bin/env bash
# klio's boxes cannot be maximised under a window manager (openbox, its default Clearlooks
# theme), at QT_SCALE_FACTOR 1 and 2. For the About box and for a message box ("Подтверждение",
# asked by Alt+F4): the size hints fix the size (minimum = maximum = the window's size),
# openbox offers no maximise or resize action, and a user's two ways to maximise (a double
# click on the title bar, a click on the title bar's maximise button) leave the size as it was.
# A resizable window (xmessage) maximised the same way first shows that the ways work here.
# Exit code 77 means "skipped" (never under CI).
# Usage: klio_boxes_e2e.sh KLIO DEMO_KB_DIR
set -euo pipefail

klio=$(realpath "$1")
demo=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/require_tools.sh"
require_tools Xvfb xdotool openbox xprop xwininfo xmessage

work=$(mktemp -d)
xvfb_pid= klio_pid= wm_pid= control_pid=
cleanup() {
    local pid
    for pid in "$klio_pid" "$control_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/klio.log" ] && sed 's/^/klio: /' "$work/klio.log" >&2
    # KLIO_E2E_FAIL_SHOT=file.png keeps a picture of the screen as the test failed.
    [ -n "${KLIO_E2E_FAIL_SHOT:-}" ] && timeout 10 import -window root "$KLIO_E2E_FAIL_SHOT" 2>/dev/null
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb
# openbox with its stock configuration: titleLayout NLIMC, a double click on the title bar
# toggles maximisation.
start_openbox

# "X Y W H" of the window's frame (openbox's decoration around it) and "W H" of the window.
frame_of() {
    local parent
    parent=$(timeout 5 xwininfo -id "$1" -tree | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    timeout 5 xwininfo -id "$parent" | awk '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
size_of() {
    timeout 5 xwininfo -id "$1" | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w, h}'
}
# Whether the window's frame stands at X Y: windowmove places the window; openbox keeps its
# frame around it.
frame_at() {
    local x=$2 y=$3 fx fy rest
    read -r fx fy rest < <(frame_of "$1")
    [ -n "$fx" ] && ((fx <= x && x - fx < 40 && fy <= y && y - fy < 80))
}
# Waits until the window's frame stands at X Y: openbox handles requests in order, so the
# clicks sent before the move have been handled too.
moved_to() {
    xdo windowmove "$1" "$2" "$3"
    wait_until 10 "window $1 did not move to $2,$3" frame_at "$1" "$2" "$3"
}
# A user's two ways to maximise a window: a double click in the middle of its title bar, and a
# click on the maximise button (Clearlooks: the second button from the right, 16 pixels apart,
# the close button 12 pixels in from the frame's right edge).
double_click_title() {
    local fx fy fw fh
    read -r fx fy fw fh < <(frame_of "$1")
    xdo mousemove --sync $((fx + fw / 2)) $((fy + 10)) click --repeat 2 --delay 80 1
}
click_maximise_button() {
    local fx fy fw fh
    read -r fx fy fw fh < <(frame_of "$1")
    xdo mousemove --sync $((fx + fw - 28)) $((fy + 10)) click 1
}

# The control: xmessage is resizable, and each of the two ways maximises it in this session
# (and the double click restores it).
xmessage -name control -title control 'a resizable window' 2>"$work/control.log" &
control_pid=$!
wait_until "no xmessage window" shown_or_ended '^control$' "$control_pid"
control=$(first_window '^control$') || fail "xmessage ended: $(cat "$work/control.log")"
moved_to "$control" 600 600
read -r small < <(size_of "$control")
# size_is WINDOW SIZE same|other: whether the window's size is SIZE, or is another one.
size_is() {
    local now
    now=$(size_of "$1")
    if [ "$3" = same ]; then [ "$now" = "$2" ]; else [ -n "$now" ] && [ "$now" != "$2" ]; fi
}
# wait_size WINDOW SIZE same|other WHY: until the window's size is SIZE, or is another one.
wait_size() { wait_until 10 "control: $4" size_is "$1" "$2" "$3"; }
double_click_title "$control"
wait_size "$control" "$small" other "a double click on the title bar maximises nothing"
double_click_title "$control"
wait_size "$control" "$small" same "a second double click does not restore the size"
click_maximise_button "$control"
wait_size "$control" "$small" other "the maximise button is not where the test clicks"
# Restored to its size, it stays as a witness: openbox handles requests in order, so once it has
# moved the control where asked, it has handled every click sent before.
double_click_title "$control"
wait_size "$control" "$small" same "a double click does not restore the size"
witness_spot=0

# The box must not be maximisable, by its hints and by what a user does.
check_box() {
    local box=$1 label=$2 hints w h min max actions before after state
    hints=$(timeout 5 xprop -id "$box" WM_NORMAL_HINTS)
    read -r w h < <(size_of "$box")
    min=$(sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")
    max=$(sed -n 's/.*maximum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")
    [ "$min" = "$w $h" ] && [ "$max" = "$w $h" ] ||
        fail "$label: size ${w}x$h, hints min '$min' max '$max'"
    actions=$(timeout 5 xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)
    grep -q 'MOVE' <<<"$actions" || fail "$label: no allowed actions yet: $actions"
    ! grep -q 'MAXIMIZE\|RESIZE' <<<"$actions" || fail "$label: openbox allows $actions"
    moved_to "$box" 200 200
    before=$(size_of "$box")
    for way in double_click_title click_maximise_button; do
        "$way" "$box"
        witness_spot=$((1 - witness_spot))
        moved_to "$control" $((600 + 40 * witness_spot)) 600
        after=$(size_of "$box")
        state=$(timeout 5 xprop -id "$box" _NET_WM_STATE)
        [ "$after" = "$before" ] || fail "$label: $way: maximised from $before to $after"
        ! grep -q 'MAXIMIZED' <<<"$state" || fail "$label: $way: $state"
    done
    echo "$label: fixed at $before"
}

for scale in 1 2; do
    rm -rf "$work/kb"
    cp -r "$demo" "$work/kb"
    (cd "$work/kb" && QT_SCALE_FACTOR=$scale exec "$klio") >"$work/klio.log" 2>&1 &
    klio_pid=$!
    about=$(window_named '^О программе$')
    check_box "$about" "About box at scale $scale"
    keys "$about" Return
    wait_gone '^О программе$'
    main=$(window_named '^ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА')
    keys "$main" alt+F4
    question=$(window_named '^Подтверждение$')
    check_box "$question" "message box at scale $scale"
    # KLIO_E2E_SHOT=DIR keeps a picture of the screen with each message box.
    [ -n "${KLIO_E2E_SHOT:-}" ] && timeout 10 import -window root "$KLIO_E2E_SHOT/boxes-$scale.png"
    keys "$question" alt+l  # "&Да"
    wait_exit "$klio_pid" "klio at scale $scale"
    klio_pid=
done
echo "klio boxes e2e: ok"
