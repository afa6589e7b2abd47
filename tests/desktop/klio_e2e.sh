#!/usr/bin/env bash
# Without a display, klio's message and status. Then the real klio on a private Xvfb display in
# a fresh directory, driven with xdotool: the data files made before the About box, the About
# box closed with Enter, a wrong and then the right password, a subject added through its field
# and found in predmets.txt, and the close check answered No (still running) and then Yes (the
# program ends). KLIO_E2E_SHOT=file.png keeps a screenshot taken after the add.
# Every step waits for its condition with a deadline. Exit code 77 means "skipped".
set -euo pipefail

klio=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/require_tools.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e_poll.sh"
require_tools Xvfb xdotool import iconv od

work=$(mktemp -d)
xvfb_pid= klio_pid=
# Ends a child of ours: politely, then for good after five seconds.
gone() { ! kill -0 "$1" 2>/dev/null; }
stop() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    e2e_until 5 gone "$pid" 2>/dev/null || kill -9 "$pid" 2>/dev/null || true
}
cleanup() {
    stop "$klio_pid"
    stop "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $* (display ${DISPLAY:-none}, X server $(kill -0 "$xvfb_pid" 2>/dev/null && echo running || echo gone))" >&2
    [ -s "$work/klio.log" ] && sed 's/^/klio: /' "$work/klio.log" >&2
    # KLIO_E2E_FAIL_SHOT=file.png keeps a picture of the screen as the test failed.
    [ -n "${KLIO_E2E_FAIL_SHOT:-}" ] && timeout 10 import -window root "$KLIO_E2E_FAIL_SHOT" 2>/dev/null
    exit 1
}

# With no display klio says so, exits with status 1 and leaves no data file behind.
mkdir "$work/nodisplay"
status=0
(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$klio") \
    >/dev/null 2>"$work/nodisplay.err" || status=$?
[ "$status" = 1 ] || fail "exit status $status without a display"
grep -q 'не удалось открыть дисплей' "$work/nodisplay.err" || fail "no clear message: $(cat "$work/nodisplay.err")"
[ "$(wc -l <"$work/nodisplay.err")" = 1 ] || fail "more than our one line: $(cat "$work/nodisplay.err")"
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
picture_holds() { shot "$1" "$work/now.ppm" && "${@:2}"; }
wait_picture() { wait_until "the main dialog never reached: ${*:2}" picture_holds "$@"; }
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

# klio in a fresh knowledge-base directory. Should another X server on the machine have taken
# the same display number meanwhile, klio cannot open it: then once more on a new server.
start_klio() {
    rm -rf "$work/kb"
    mkdir "$work/kb"
    (cd "$work/kb" && exec "$klio") >"$work/klio.log" 2>&1 &
    klio_pid=$!
    wait_until "no About box" shown_or_ended '^О программе$' "$klio_pid"
    running
}
if ! start_klio; then
    grep -q 'не удалось открыть дисплей' "$work/klio.log" || fail "klio ended at the start"
    echo "klio could not open $DISPLAY; once more on a new server" >&2
    stop "$xvfb_pid"
    start_xvfb
    start_klio || fail "klio ended at the start"
fi

about=$(window_named '^О программе$')
[ "$(stat -c %s "$work/kb/predmets.txt")" = 179320 ] || fail "predmets.txt size"
[ "$(stat -c %s "$work/kb/jurnal.txt")" = 114975 ] || fail "jurnal.txt size"
main_title='^ИНСТРУМЕНТАЛЬНО-ИСПОЛНИТЕЛЬНАЯ СИСТЕМА ОБУЧЕНИЯ И ТЕСТИРОВАНИЯ — /'
window_gone "$main_title" ||
    fail "the main dialog shows before the About box is closed"
keys "$about" Return
wait_gone '^О программе$'
main=$(window_named "$main_title")
geometry=$(xdo getwindowgeometry "$main")
echo "$geometry" | grep -q 'Geometry: 6[0-9][0-9]x4[0-9][0-9]' || fail "main dialog size: $geometry"

# The locked look, then a wrong password (Alt+G: "&Пароль" through the Latin layout), which
# brings the locked look back; then the right one.
read -r width height < <(xdo getwindowgeometry "$main" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
field=$(dlu 46 6 36 11)
add=$(dlu 263 105 29 11)
shot "$main" "$work/locked.ppm"
keys "$main" alt+g
wait_picture "$main" asked
xdo type --delay 20 123456
wait_picture "$main" locked
keys "$main" alt+g
wait_picture "$main" asked
xdo type --delay 20 529471
wait_picture "$main" unlocked

# A subject added through the subject field: "Пр&едмет" (Е lies on T) lists the
# subjects, a click puts the caret into the field, "До&бавить" (Б lies on the comma) adds it,
# and predmets.txt holds it in code page 866.
# Latin letters: xdotool types a letter missing from the keymap by remapping a spare key for a
# moment, and a program slow to read the key under load then loses it. Names with ё are
# checked offscreen, where no keymap is involved.
subject='Algebra 7b'
subject_866=$(printf '%s' "$subject" | iconv -f UTF-8 -t CP866 | od -An -tx1 | tr -d ' \n')
holds_subject() { od -An -tx1 -v "$work/kb/predmets.txt" | tr -d ' \n' | grep -q "$subject_866"; }
keys "$main" alt+t
read -r fx fy < <(echo "$(((55 * width + 154) / 308)) $(((109 * height + 114) / 229))")
xdo mousemove --window "$main" "$fx" "$fy" click 1
xdo type --delay 20 "$subject"
keys "$main" alt+comma
wait_until "predmets.txt does not hold the added subject" holds_subject
[ "$(stat -c %s "$work/kb/predmets.txt")" = 179320 ] || fail "predmets.txt size after the add"
[ -n "${KLIO_E2E_SHOT:-}" ] && timeout 10 import -window root "$KLIO_E2E_SHOT" 2>/dev/null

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
wait_exit "$klio_pid" "klio after Yes"
klio_pid=

# Knowledge bases, export and the import list, in a second run. The knowledge base holds subject
# Физика, topic Механика and lesson Кинематика with the text Скорость / Ускорение, and a
# subdirectory Химия without any file.
oem() { printf '%s' "$1" | iconv -f UTF-8 -t CP866; }
base="$work/bases"
mkdir -p "$base/Химия" "$work/tools"
head -c 179320 /dev/zero >"$base/predmets.txt"
put_name() { oem "$2" | dd of="$base/predmets.txt" bs=1 seek="$1" conv=notrunc status=none; }
put_name 0 Физика
put_name 65 Механика
put_name 130 Кинематика
{ printf '\0\0\2\0\10'; oem Скорость; printf '\11'; oem Ускорение; } >"$base/urok.txt"
printf '\1\0\17\0\0\0\0\0\0\0' >"$base/urok.spr"
cat >"$work/tools/mark.sh" <<SCRIPT
#!/bin/sh
pwd >"$work/mark-ran"
SCRIPT
chmod +x "$work/tools/mark.sh"
item="Mark $work/tools/mark.sh"

(cd "$base" && exec "$klio") >"$work/klio.log" 2>&1 &
klio_pid=$!
about=$(window_named '^О программе$')
keys "$about" Return
wait_gone '^О программе$'
main=$(window_named "$main_title")
# click_dlu X Y [OPTION...]: a click at that point of the main dialog, in dialog units.
click_dlu() {
    xdo mousemove --window "$main" $((($1 * width + 154) / 308)) $((($2 * height + 114) / 229)) \
        click "${@:3}" 1
}
file_appears() { wait_until "no file $1" test -s "$1"; }

# Export: the lesson chosen through the cascade (Пр&едмет, Те&ма, &Урок: the keys t, v, e), then
# "&Экспорт" and its default button. A list button leaves no row chosen: Home chooses the first.
for key in alt+t alt+v alt+e; do
    keys "$main" "$key"
    xdo key Home Return
done
keys "$main" alt+apostrophe
export_dialog=$(window_named '^Экспорт$')
keys "$export_dialog" Return
told=$(window_named '^Итог экспорта$')
keys "$told" Return
expected="$work/expected.oem"
{ oem 'Предмет :Физика'; printf '\r\n'; oem 'Тема :Механика'; printf '\r\n'
  oem 'Урок :Кинематика'; printf '\r\n\r\n'; oem Скорость; printf '\r\n'
  oem Ускорение; printf '\r\n'; } >"$expected"
file_appears "$base/EXPORT/export.oem"
cmp "$base/EXPORT/export.oem" "$expected" || fail "export.oem differs"

# The import list: unlock, "&Импорт" (key b), the item typed into its field, "До&бавить" (key ,).
keys "$main" alt+g
xdo type --delay 20 529471
keys "$main" alt+b
click_dlu 140 199
xdo type --delay 5 "$item"
keys "$main" alt+comma
# Locked again with "&R", the list shown again and its row picked with a double click; mode 4
# ("Р&абота с внешними программами", key f) and "&Ок" (key j) run the item's command.
keys "$main" alt+r
keys "$main" alt+b
click_dlu 40 33 --repeat 2
keys "$main" alt+f
keys "$main" alt+j
file_appears "$work/mark-ran"
[ "$(cat "$work/mark-ran")" = "$base" ] || fail "the program ran in $(cat "$work/mark-ran")"

# "База з&наний" (key y): Химия is the last row; it becomes the knowledge base with its two files.
keys "$main" alt+y
choice=$(window_named '^Выбор базы знаний для работы$')
keys "$choice" End Return
wait_gone '^Выбор базы знаний для работы$'
file_appears "$base/Химия/jurnal.txt"
[ "$(stat -c %s "$base/Химия/predmets.txt")" = 179320 ] || fail "Химия/predmets.txt size"
[ "$(stat -c %s "$base/Химия/jurnal.txt")" = 114975 ] || fail "Химия/jurnal.txt size"

# The end of the run writes the import list into the knowledge base then current.
keys "$main" alt+F4
question=$(window_named '^Подтверждение$')
keys "$question" alt+l
wait_exit "$klio_pid" "klio after Yes"
klio_pid=
[ "$(stat -c %s "$base/Химия/import.txt")" = $((4 + 1 + ${#item})) ] || fail "import.txt size"
echo "klio e2e: ok"
