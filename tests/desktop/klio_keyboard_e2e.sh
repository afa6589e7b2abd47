#!/usr/bin/env bash
# A student's whole self-test in klio with the keyboard alone, under a private Xvfb display: no
# mouse event is sent. On a copy of the demo knowledge base: the subject, topic and lesson picked
# with their list buttons' Alt keys, Home and Enter; self-test and OK by their Alt keys, a 5
# wanted; three tests answered by typing and Ctrl+Enter, each verdict closed with Enter; the mark
# read from its box (Ctrl+C copies it) and the box closed with Enter; klio ended with Alt+F4.
# Every step waits for its condition with a deadline. Exit code 77 means "skipped" (never under CI).
# Usage: klio_keyboard_e2e.sh KLIO DEMO_KB_DIR
set -euo pipefail

klio=$(realpath "$1")
demo=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/require_tools.sh"
require_tools Xvfb xdotool import xclip openbox xprop

work=$(mktemp -d)
xvfb_pid= klio_pid=
cleanup() {
    [ -n "$klio_pid" ] && kill "$klio_pid" 2>/dev/null
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/klio.log" ] && sed 's/^/klio: /' "$work/klio.log" >&2
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb
# Under a window manager, as a school's desktop has: focus and activation then go through it.
start_openbox
display_refused() { grep -q 'не удалось открыть дисплей' "$1"; }

cp -r "$demo" "$work/kb"
for attempt in 1 2 3; do
    (cd "$work/kb" && exec "$klio") >"$work/klio.log" 2>&1 &
    klio_pid=$!
    wait_until "no About box" shown_or_ended '^О программе$' "$klio_pid"
    running || ! display_refused "$work/klio.log" || continue
    break
done
about=$(window_named '^О программе$')
keys "$about" Return
wait_gone '^О программе$'
main=$(window_named '^ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА')

# The pixels of a name field (at y dialog units) of the main dialog, 308 x 229 units large.
field_pixels() {
    local width height
    read -r width height < <(xdo getwindowgeometry "$main" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    shot "$main" "$work/main.ppm"
    convert "$work/main.ppm" -crop "$((180 * width / 308))x$((15 * height / 229))+$((50 * width / 308))+$(($1 * height / 229))" +repage ppm:- 2>/dev/null | md5sum
}
# Picks the first row of a level by keys alone: the list button's Alt key, Home, Enter; waits
# until the level's field shows a name.
field_changed() { [ "$(field_pixels "$1")" != "$2" ]; }
pick_first() {
    local letter=$1 y=$2 empty
    empty=$(field_pixels "$y")
    keys "$main" "alt+$letter" Home Return
    e2e_until 10 field_changed "$y" "$empty"
}
pick_first t 102 || fail "no subject picked"  # "Пр&едмет": е lies on T
pick_first v 123 || fail "no topic picked"    # "Те&ма": м lies on V
pick_first e 144 || fail "no lesson picked"   # "&Урок": у lies on E

# Self-test ("&Самотест": С on C), OK ("&Ок": О on J), a 5 wanted ("&Yes").
keys "$main" alt+c alt+j
wish=$(window_named '^Желаемая оценка$')
keys "$wish" alt+y  # "&Yes"
declare -A answers=([5]=47 [6]=999 [7]=40)
for round in 1 2 3; do
    test_window=$(window_named '^Тест : [567]$')
    name=$(xdo getwindowname "$test_window")
    number=${name##* }
    xdo windowfocus --sync "$test_window" 2>/dev/null || true
    xdo type --delay 20 "${answers[$number]}"
    # Ctrl+Enter hands the answer in; the close button then has the focus, and Enter closes.
    keys "$test_window" ctrl+Return Return
    wait_gone "^$name\$"
    echo "test $number answered"
done

# The mark: klio's box other than the main dialog; Ctrl+C copies its text, Enter closes it.
mark_box() { xdo search --onlyvisible --pid "$klio_pid" 2>/dev/null | grep -vx "$main" | head -n1; }
mark_box_shown() { [ -n "$(mark_box)" ]; }
wait_until "no mark box" mark_box_shown
box=$(mark_box)
copied() {
    keys "$box" ctrl+c
    [ -n "$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)" ]
}
e2e_until 30 copied || true
mark=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
grep -q 'Ваша оценка - 5' <<<"$mark" || fail "mark box says: '$mark'"
keys "$box" Return

# Ending klio from the keyboard too.
keys "$main" alt+F4
question=$(window_named '^Подтверждение$')
keys "$question" alt+l  # "&Да"
wait_exit "$klio_pid" klio
klio_pid=
echo "klio keyboard e2e: ok ($(tr '\n' ' ' <<<"$mark"))"
