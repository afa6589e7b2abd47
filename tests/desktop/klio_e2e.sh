#!/usr/bin/env bash
# Without a display, klio's message and status. Then the real klio on a private Xvfb display in
# a fresh directory, driven with xdotool: the data files made before the About box, the About
# box closed with Enter, a wrong and then the right password, and the close check answered No
# (still running) and then Yes (the program ends).
# Every step waits for its condition with a deadline. Exit code 77 means "skipped".
set -euo pipefail

klio=$(realpath "$1")
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid= klio_pid=
cleanup() {
    [ -n "$klio_pid" ] && kill "$klio_pid" 2>/dev/null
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

# With no display klio says so, exits with status 1 and leaves no data file behind.
mkdir "$work/nodisplay"
status=0
(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$klio") \
    >/dev/null 2>"$work/nodisplay.err" || status=$?
[ "$status" = 1 ] || fail "exit status $status without a display"
grep -q 'не удалось открыть дисплей' "$work/nodisplay.err" || fail "no clear message: $(cat "$work/nodisplay.err")"
[ -z "$(ls -A "$work/nodisplay")" ] || fail "files made without a display"

# A knowledge-base directory that is not there: a clear message and status 1.
status=0
"$klio" "$work/missing" >/dev/null 2>"$work/missing.err" || status=$?
[ "$status" = 1 ] && grep -q 'нет такого каталога' "$work/missing.err" ||
    fail "missing directory: status $status, $(cat "$work/missing.err")"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb

crop() { convert "$1" -crop "$2" +repage ppm:- 2>/dev/null; }
# wait_picture WINDOW TEST...: shoots the window into now.ppm until the test holds.
wait_picture() {
    local window=$1 until
    shift
    until=$(deadline)
    while ((SECONDS < until)); do
        shot "$window" "$work/now.ppm" && "$@" && return 0
        sleep 0.05
    done
    fail "the main dialog never reached: $*"
}
# The pixel rectangle of a rectangle in dialog units (the dialog is 308 x 229 of them).
dlu() {
    local w=$((($3 * width + 154) / 308)) h=$((($4 * height + 114) / 229))
    echo "${w}x${h}+$((($1 * width + 154) / 308))+$((($2 * height + 114) / 229))"
}
same_part() { [ "$(crop "$work/now.ppm" "$1" | md5sum)" = "$(crop "$work/locked.ppm" "$1" | md5sum)" ]; }
# Inside the password field, and inside the label of "До&бавить" (enabled only when unlocked).
locked() { same_part "$field" && same_part "$add"; }
unlocked() { same_part "$field" && ! same_part "$add"; }
asked() { ! same_part "$field"; }

mkdir "$work/kb"
(cd "$work/kb" && exec "$klio") >"$work/klio.log" 2>&1 &
klio_pid=$!

about=$(window_named '^О программе$')
[ "$(stat -c %s "$work/kb/predmets.txt")" = 179320 ] || fail "predmets.txt size"
[ "$(stat -c %s "$work/kb/jurnal.txt")" = 114975 ] || fail "jurnal.txt size"
main_title='^ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА ОБУЧЕНИЯ И ТЕСТИРОВАНИЯ $'
[ -z "$(xdotool search --onlyvisible --name "$main_title" 2>/dev/null || true)" ] ||
    fail "the main dialog shows before the About box is closed"
keys "$about" Return
wait_gone '^О программе$'
main=$(window_named "$main_title")
geometry=$(xdotool getwindowgeometry "$main")
echo "$geometry" | grep -q 'Geometry: 6[0-9][0-9]x4[0-9][0-9]' || fail "main dialog size: $geometry"

# The locked look, then a wrong password (Alt+G: "&Пароль" through the Latin layout), which
# brings the locked look back; then the right one.
read -r width height < <(xdotool getwindowgeometry "$main" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
field=$(dlu 46 6 36 11)
add=$(dlu 263 105 29 11)
shot "$main" "$work/locked.ppm"
keys "$main" alt+g
wait_picture "$main" asked
xdotool type --delay 20 123456
wait_picture "$main" locked
keys "$main" alt+g
wait_picture "$main" asked
xdotool type --delay 20 529471
wait_picture "$main" unlocked

# The close check: No keeps the program, Yes ends it.
keys "$main" alt+F4
question=$(window_named '^Подтверждение$')
keys "$question" alt+y  # "&Нет": Н lies on Y
wait_gone '^Подтверждение$'
running || fail "klio ended after No"
window_named "$main_title" >/dev/null
keys "$main" alt+F4
question=$(window_named '^Подтверждение$')
keys "$question" alt+l  # "&Да": Д lies on L
until=$(deadline)
while running && ((SECONDS < until)); do sleep 0.05; done
running && fail "klio still runs after Yes"
wait "$klio_pid" || fail "klio exit status $?"
klio_pid=
echo "klio e2e: ok"
