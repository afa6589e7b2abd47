#!/usr/bin/env bash
# The viewer and klio's OK modes under a private Xvfb display, driven with xdotool:
# 1. viewer alone on a lesson file: its window is titled with the file's first line, and SIGTERM
#    closes it cleanly (status 0).
# 2. klio, as a student (nobody, under root) on a copy of the demo knowledge base that belongs to
#    another user and that he may only read: a self-test of the three hard tests of the first
#    lesson answered correctly through the answering dialog; then study of that lesson opens a
#    viewer titled with the lesson's name, its file in the run's own directory (none in the
#    knowledge base); ending klio closes the viewer and removes the file and the directory.
# Every step waits for its condition with a deadline. Exit code 77 means "skipped".
# Usage: klio_testrun_e2e.sh KLIO VIEWER DEMO_KB_DIR [viewer-only]
set -euo pipefail

klio=$(realpath "$1")
viewer=$(realpath "$2")
demo=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/require_tools.sh"
require_tools Xvfb xdotool import setpriv sha256sum

work=$(mktemp -d)
xvfb_pid= klio_pid= viewer_pid=
cleanup() {
    [ -n "$klio_pid" ] && kill "$klio_pid" 2>/dev/null
    [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -n "$xvfb_pid" ] && ! kill -0 "$xvfb_pid" 2>/dev/null && echo "(Xvfb $xvfb_pid is gone)" >&2
    [ -s "$work/viewer.log" ] && sed 's/^/viewer: /' "$work/viewer.log" >&2
    [ -s "$work/klio.log" ] && sed 's/^/klio: /' "$work/klio.log" >&2
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
start_xvfb
alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
# Clicks the point (x, y) in dialog units of a window that is W x H dialog units large.
click_dlu() {
    local window=$1 x=$2 y=$3 w=$4 h=$5 width height
    read -r width height < <(xdo getwindowgeometry "$window" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    shift 5
    xdo mousemove --window "$window" $((x * width / w)) $((y * height / h)) click "$@" 1
}
# The pixels of a rectangle in dialog units of the main dialog.
field_pixels() {
    local width height
    read -r width height < <(xdo getwindowgeometry "$main" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    shot "$main" "$work/main.ppm"
    convert "$work/main.ppm" -crop "$((180 * width / 308))x$((15 * height / 229))+$((50 * width / 308))+$(($1 * height / 229))" +repage ppm:- 2>/dev/null | md5sum
}

# A client of a loaded X server is now and then refused its connection; such a start (status 1
# with Qt's display message, before any window) is tried again, up to three times.
display_refused() { grep -q 'не удалось открыть дисплей\|could not connect to display' "$1"; }

# 1. The viewer alone. "Линзы" and a line of text, in code page 1251, CR LF.
printf '\xcb\xe8\xed\xe7\xfb\r\n\xd1\xe2\xe5\xf2\r\n' >"$work/TMP1.\$\$\$"
for attempt in 1 2 3; do
    "$viewer" "$work/TMP1.\$\$\$" >"$work/viewer.log" 2>&1 &
    viewer_pid=$!
    wait_until "the viewer shows no window" shown_or_ended '^Линзы$' "$viewer_pid"
    alive "$viewer_pid" || ! display_refused "$work/viewer.log" || continue
    break
done
window_named '^Линзы$' >/dev/null
kill -TERM "$viewer_pid"
wait_gone '^Линзы$'
wait_exit "$viewer_pid" viewer
viewer_pid=
echo "viewer: ok"
[ "${4:-}" = viewer-only ] && exit 0

# 2. klio beside its viewer, on a copy of the demo knowledge base that belongs to another user
#    and that the student may only read, but for jurnal.txt: as a school shares one. Under root
#    (as CI runs) the student is nobody; an ordinary user is the student on files he made
#    read-only.
cp -r "$demo" "$work/kb"
as_student=()
if [ "$(id -u)" = 0 ]; then
    as_student=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$work/run"
fi
mkdir -p "$work/config"
chmod 755 "$work" "$work/config"
# The student runs a copy of klio beside its viewer: the build tree may lie in a folder that
# only root may enter.
student_programs "$klio" "$viewer"
klio=$work/bin/$(basename "$klio")
student_base
stores_before=$(cd "$work/kb" && sha256sum predmets.txt urok.* test.*)
for attempt in 1 2 3; do
    (cd "$work/kb" && exec "${as_student[@]}" "$klio") >"$work/klio.log" 2>&1 &
    klio_pid=$!
    wait_until "no About box" shown_or_ended '^О программе$' "$klio_pid"
    running || ! display_refused "$work/klio.log" || continue
    break
done
about=$(window_named '^О программе$')
keys "$about" Return
wait_gone '^О программе$'
main_title='^ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА ОБУЧЕНИЯ И ТЕСТИРОВАНИЯ — /'
main=$(window_named "$main_title")
main_w=308 main_h=229
return_closes() {
    window_gone "$2" && return 0
    keys "$1" Return
    e2e_until 2 window_gone "$2"
}
# klio's window other than the main dialog.
mark_box() { xdo search --onlyvisible --pid "$klio_pid" 2>/dev/null | grep -vx "$main" | head -n1; }
mark_box_shown() { [ -n "$(mark_box)" ]; }

# Picks the first row of a level: its list button (Alt+letter), then a double click on row 0;
# waits until the level's field (at y dialog units) shows the name. 1 when it never does.
field_changed() { [ "$(field_pixels "$1")" != "$2" ]; }
pick_first() {
    local letter=$1 y=$2 empty
    empty=$(field_pixels "$y")
    keys "$main" "alt+$letter"
    click_dlu "$main" 60 34 308 229 --repeat 2
    e2e_until 5 field_changed "$y" "$empty"
}
pick_first t 102 || fail "no subject picked"  # "Пр&едмет": е lies on T
pick_first v 123 || fail "no topic picked"   # "Те&ма"
pick_first e 144 || fail "no lesson picked"  # "&Урок"

# Self-test ("&Самотест": С lies on C), OK ("&Ок": О lies on J), a 5 wanted ("&Yes"):
# the three hard tests of the lesson, whose answers are known.
keys "$main" alt+c
keys "$main" alt+j
wish=$(window_named '^Желаемая оценка$')
keys "$wish" alt+y  # "&Yes"
declare -A answers=([5]=47 [6]=999 [7]=40)
for round in 1 2 3; do
    test_window=$(window_named '^Тест : [567]$')
    name=$(xdo getwindowname "$test_window")
    number=${name##* }
    xdo windowfocus --sync "$test_window" 2>/dev/null || true
    xdo type --delay 20 "${answers[$number]}"
    click_dlu "$test_window" 81 194 310 223  # "OK"
    # The close button takes OK's place with the focus once the verdict is there: Return on the
    # test's window, again only while it is still open after a while, so that no Return reaches
    # the next test's window.
    wait_until "test $number stays open" return_closes "$test_window" "^$name\$"
    echo "test $number answered"
done

# The mark: a box of klio's other than the main dialog; Enter closes it.
wait_until "no mark box" mark_box_shown
keys "$(mark_box)" Return

# Study ("И&зучение": З lies on P): a viewer titled with the lesson's name.
keys "$main" alt+p
keys "$main" alt+j
window_named '^Сложение и вычитание$' >/dev/null
ls "$work"/run/klio-lessons-*/ | grep -q '^TMP1\.\$\$\$$' || fail "no lesson file"
! ls "$work/kb" | grep -q '\.\$\$\$$' || fail "a lesson file in the knowledge base"

# Ending klio closes the viewer and removes the lesson files.
keys "$main" alt+F4
question=$(window_named '^Подтверждение$')
keys "$question" alt+l  # "&Да"
wait_exit "$klio_pid" klio
klio_pid=
wait_gone '^Сложение и вычитание$'
[ -z "$(ls "$work/run")" ] || fail "lesson files left: $(ls -R "$work/run")"
[ "$(cd "$work/kb" && sha256sum predmets.txt urok.* test.*)" = "$stores_before" ] ||
    fail "the read-only base changed"
echo "klio test run e2e: ok"
