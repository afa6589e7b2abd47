#!/usr/bin/env bash
# klio on a school's shared knowledge base, under a private Xvfb display with openbox: the files
# belong to another user (root here, as CI runs), and the student, an unprivileged user (nobody,
# under root), may write only jurnal.txt.
# 1. The student takes a rating test: group 10А, student Кузнецов Олег (3 in the first lesson),
#    the first lesson, a 5 wanted, the three hard tests answered right; the mark box says 5 and
#    nothing of a mark not recorded, and kliokb reads the 5 from jurnal.txt. The progress report
#    then shows, pixel for pixel, what the owner's klio shows for the same files and choice (the
#    lesson's new 5 among them).
# 2. In the same run he unlocks Development mode as a teacher would: adding a subject is refused
#    with a message that names predmets.txt and the missing right, saving the lesson is refused
#    with one that names the lesson store (the editor keeping the text; leaving it, its index is
#    written back as always, which is refused and said too), compaction at the end is refused
#    with a box that names the index and why, and every file of the base stays byte for byte as
#    it was.
# Every step waits for its condition with a deadline. Exit code 77 means "skipped" (never under CI).
# Usage: klio_readonly_e2e.sh KLIO KLIOKB DEMO_KB_DIR
set -euo pipefail

klio=$(realpath "$1")
kliokb=$(realpath "$2")
demo=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/require_tools.sh"
require_tools Xvfb xdotool import convert xclip openbox xprop setpriv sha256sum

work=$(mktemp -d)
xvfb_pid= klio_pid= wm_pid=
cleanup() {
    local pid
    for pid in "$klio_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    chmod -R u+w "$work" 2>/dev/null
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
start_openbox

# The shared base: the owner's files, read-only but for jurnal.txt, in a folder the student may
# not write. Under root the student is nobody; an ordinary user running the test is the student
# himself, on files he has made read-only.
cp -r "$demo" "$work/kb"
as_student=()
if [ "$(id -u)" = 0 ]; then
    as_student=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$work/run"
fi
mkdir -p "$work/config"
chmod 755 "$work" "$work/config"
student_programs "$klio"
klio=$work/bin/$(basename "$klio")
student_base
files() { (cd "$1" && sha256sum *); }
stores_before=$(cd "$work/kb" && sha256sum predmets.txt urok.* test.*)

# A client of a loaded X server is now and then refused its connection; such a start (status 1
# with Qt's display message, before any window) is tried again, up to three times.
display_refused() { grep -q 'не удалось открыть дисплей\|could not connect to display' "$1"; }
# start_klio DIR [PREFIX...]: klio in DIR, past its About box; sets klio_pid and main.
start_klio() {
    local dir=$1 attempt about
    shift
    for attempt in 1 2 3; do
        (cd "$dir" && exec "$@" "$klio") >"$work/klio.log" 2>&1 &
        klio_pid=$!
        wait_until "no window '^О программе$'" shown_or_ended '^О программе$' "$klio_pid"
        running || ! display_refused "$work/klio.log" || continue
        break
    done
    about=$(window_named '^О программе$')
    keys "$about" Return
    wait_gone '^О программе$'
    main=$(window_named '^ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА')
}
stop_klio() {
    local question
    keys "$main" alt+F4
    question=$(window_named '^Подтверждение$')
    keys "$question" alt+l  # "&Да": Д lies on L
    wait_exit "$klio_pid" klio
    klio_pid=
}

# The pixels of a rectangle (x y w h in dialog units) of the main dialog, 308 x 229 units.
pixels() {
    local width height
    read -r width height < <(xdo getwindowgeometry "$main" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    shot "$main" "$work/main.ppm"
    convert "$work/main.ppm" -crop "$(($3 * width / 308))x$(($4 * height / 229))+$(($1 * width / 308))+$(($2 * height / 229))" +repage ppm:- 2>/dev/null | md5sum
}
# pixels_other_than BEFORE X Y W H: whether the rectangle shows something else than BEFORE.
pixels_other_than() { [ "$(pixels "${@:2}")" != "$1" ]; }
# wait_change BEFORE X Y W H: until the rectangle shows something else than BEFORE; 1 when it
# does not within 10 seconds.
wait_change() { e2e_until 10 pixels_other_than "$@" >/dev/null; }
# pick LETTER DOWNS X Y W H: the list button's Alt key, Home, DOWNS times Down and Enter; waits
# until the level's field (the rectangle) shows the name.
pick() {
    local letter=$1 downs=$2 empty moves=()
    shift 2
    empty=$(pixels "$@")
    for ((; downs > 0; downs--)); do moves+=(Down); done
    keys "$main" "alt+$letter" Home "${moves[@]}" Return
    wait_change "$empty" "$@"
}
# Prints the first shown window of klio's other than the given ones; 1 when there is none.
other_window() {
    local box
    box=$(xdo search --onlyvisible --pid "$klio_pid" 2>/dev/null | grep -vxF "$(printf '%s\n' "$@")" |
        head -n1 || true)
    [ -n "$box" ] && echo "$box"
}
# The box of klio's other than the given windows, once it shows.
box_beside() { e2e_until 30 other_window "$@" || fail "no box of klio's"; }
# Copies the message box's caption and text with Ctrl+C and prints them; 1 while the clipboard
# still holds our mark.
copied_text() {
    local text
    keys "$1" ctrl+c
    text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
    [ -n "$text" ] && [ "$text" != "no box text" ] && echo "$text"
}
# The caption and text of a message box.
box_text() {
    # A mark of our own first, so that the text of an earlier box is never taken for this one's.
    echo "no box text" | timeout 5 xclip -selection clipboard
    e2e_until 30 copied_text "$1" || fail "box $1 gives no text"
}
list=(9 30 289 68)

# 1. The student's rating test and progress report.
start_klio "$work/kb" "${as_student[@]}"
pick u 0 125 164 44 15 || fail "no group picked"      # "&Группа": Г lies on U
pick l 2 214 164 53 15 || fail "no student picked"    # "Сту&дент": Д lies on L
pick t 0 50 102 180 15 || fail "no subject picked"    # "Пр&едмет": Е lies on T
pick v 0 50 123 180 15 || fail "no topic picked"      # "Те&ма": М lies on V
pick e 0 50 144 180 15 || fail "no lesson picked"     # "&Урок": У lies on E
# "Ре&йт-Тест" (Й lies on Q), "&Ок" (О on J), a 5 wanted ("&Yes").
keys "$main" alt+q alt+j
wish=$(window_named '^Желаемая оценка$')
keys "$wish" alt+y
declare -A answers=([5]=47 [6]=999 [7]=40)
for round in 1 2 3; do
    test_window=$(window_named '^Тест : [567]$')
    name=$(xdo getwindowname "$test_window")
    number=${name##* }
    xdo windowfocus --sync "$test_window" 2>/dev/null || true
    xdo type --delay 20 "${answers[$number]}"
    keys "$test_window" ctrl+Return Return
    wait_gone "^$name\$"
done
mark_box=$(box_beside "$main")
mark=$(box_text "$mark_box")
grep -q 'Ваша оценка - 5' <<<"$mark" || fail "mark box says: $mark"
! grep -qi 'не записана' <<<"$mark" || fail "the mark was not recorded: $mark"
keys "$mark_box" Return
"$kliokb" marks "$work/kb" --group 10А | grep -q '^Кузнецов Олег *5 ' ||
    fail "jurnal.txt holds no 5: $("$kliokb" marks "$work/kb" --group 10А)"

empty_list=$(pixels "${list[@]}")
keys "$main" alt+semicolon  # " &ЖУРНАЛ УСПЕВАЕМОСТИ ": Ж lies on ;
wait_change "$empty_list" "${list[@]}" || fail "no progress report"
report=$(pixels "${list[@]}")
cp "$work/main.ppm" "$work/report.ppm"
[ -z "$(xdo search --onlyvisible --pid "$klio_pid" 2>/dev/null | grep -vx "$main")" ] ||
    fail "a box beside the report"
echo "student: rating 5 recorded, report shown"

# 2. The teacher's functions in the same run: refused, nothing lost.
files_before=$(files "$work/kb")
add=(263 105 29 11)
locked_add=$(pixels "${add[@]}")
keys "$main" alt+g  # "&Пароль": П lies on G
xdo type --delay 20 529471
wait_change "$locked_add" "${add[@]}" || fail "Development mode did not unlock"

window_closed() { ! xdo getwindowname "$1" >/dev/null 2>&1; }
wait_gone_id() { wait_until "window $1 stays" window_closed "$1"; }
# The lesson's editor ("&Разработка": Р lies on H; "&Ок"), a line added and saved (Ctrl+Enter).
keys "$main" alt+h alt+j
editor=$(window_named '^Урок : ')
xdo windowfocus --sync "$editor" 2>/dev/null || true
keys "$editor" ctrl+End Return
xdo type --delay 20 "one more line"
keys "$editor" ctrl+Return
refusal_box=$(box_beside "$main" "$editor")
refusal=$(box_text "$refusal_box")
grep -q 'urok\.' <<<"$refusal" && grep -q 'нет прав доступа' <<<"$refusal" ||
    fail "saving the lesson: $refusal"
keys "$refusal_box" Return
wait_gone_id "$refusal_box"
xdo getwindowname "$editor" >/dev/null 2>&1 || fail "the editor closed with its text unsaved"
# Leaving without saving: Esc, "Вы хотите выйти без записи?", "&Да".
keys "$editor" Escape
question=$(box_beside "$main" "$editor")
grep -q 'выйти без записи' <<<"$(box_text "$question")" || fail "no question on leaving"
keys "$question" alt+l
wait_gone_id "$editor"
# A window of the lesson store that is left writes the store's index back, as it always has; on
# this base that is refused too, and said.
refusal_box=$(box_beside "$main")
refusal=$(box_text "$refusal_box")
grep -q 'urok\.' <<<"$refusal" && grep -q 'нет прав доступа' <<<"$refusal" ||
    fail "leaving the lesson's editor: $refusal"
keys "$refusal_box" Return
wait_gone_id "$refusal_box"
# A new subject typed into the subject field and added ("До&бавить": Б lies on the comma).
read -r width height < <(xdo getwindowgeometry "$main" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
xdo mousemove --window "$main" $((100 * width / 308)) $((108 * height / 229)) click 1
keys "$main" ctrl+a
xdo type --delay 20 "Chemistry"
keys "$main" alt+comma
refusal_box=$(box_beside "$main")
refusal=$(box_text "$refusal_box")
grep -q 'predmets.txt' <<<"$refusal" && grep -q 'нет прав доступа' <<<"$refusal" ||
    fail "adding a subject: $refusal"
keys "$refusal_box" Return
wait_gone_id "$refusal_box"

# Ending the run: the lesson store was opened for editing, so compaction is offered; "&Да" on
# this base fails, and the box says which file and why. The offer then waits for its OK.
keys "$main" alt+F4
question=$(window_named '^Подтверждение$')
keys "$question" alt+l
offer=$(window_named '^Оптимизация данных$')
keys "$offer" alt+l
refusal_box=$(box_beside "$main" "$offer")
refusal=$(box_text "$refusal_box")
grep -q 'не удалось' <<<"$refusal" && grep -q 'urok\.spr' <<<"$refusal" &&
    grep -q 'Permission denied' <<<"$refusal" || fail "compaction: $refusal"
keys "$refusal_box" Return
wait_gone_id "$refusal_box"
keys "$offer" Return
wait_exit "$klio_pid" klio
klio_pid=
[ "$(files "$work/kb")" = "$files_before" ] || fail "a teacher's refused write changed the base"
[ "$(cd "$work/kb" && sha256sum predmets.txt urok.* test.*)" = "$stores_before" ] ||
    fail "the read-only base changed"
[ -z "$(ls "$work/run")" ] || fail "files left in the run's directory: $(ls -R "$work/run")"
echo "teacher: add and save refused, nothing changed"

# The owner's klio on the same files shows the same report.
cp -r "$work/kb" "$work/owned"
chmod -R u+w "$work/owned"
chown -R "$(id -u):$(id -g)" "$work/run"
start_klio "$work/owned"
pick u 0 125 164 44 15 || fail "no group picked by the owner"
pick l 2 214 164 53 15 || fail "no student picked by the owner"
pick t 0 50 102 180 15 || fail "no subject picked by the owner"
pick v 0 50 123 180 15 || fail "no topic picked by the owner"
pick e 0 50 144 180 15 || fail "no lesson picked by the owner"
keys "$main" alt+semicolon
wait_change "$empty_list" "${list[@]}" || fail "no progress report for the owner"
if [ "$(pixels "${list[@]}")" != "$report" ]; then
    # KLIO_E2E_FAIL_SHOT=file.png: the two main dialogs beside it, as file.png-student.png and
    # file.png-owner.png.
    if [ -n "${KLIO_E2E_FAIL_SHOT:-}" ]; then
        convert "$work/report.ppm" "$KLIO_E2E_FAIL_SHOT-student.png"
        convert "$work/main.ppm" "$KLIO_E2E_FAIL_SHOT-owner.png"
    fi
    fail "the student's report differs from the owner's"
fi
stop_klio
echo "klio read-only e2e: ok"
