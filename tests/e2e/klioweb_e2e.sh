#!/usr/bin/env bash
# klioweb in headless chromium on a copy of the demo knowledge base: a student studies the first
# lesson and takes a rating test with three right answers, while a second browser takes a
# self-test; the mark 5 is in jurnal.txt (one byte changed, and in it only the lesson's two bits)
# and kliodos's progress report shows it. SIGTERM ends the server cleanly.
# Usage: klioweb_e2e.sh KLIOWEB KLIODOS DEMO_DIR [SHOTS_DIR]
set -u
KLIOWEB=$(realpath "$1")
KLIODOS=$2
DEMO=$3
SHOTS=${4:-${KLIO_SHOTS_DIR:-}}
HERE=$(dirname "$0")
source "$HERE/kliodos_lib.sh"
require_tools chromium chromedriver
PYTHON=/usr/bin/python3
if ! "$PYTHON" -c 'import selenium' 2>/dev/null; then
    if [ "${CI:-}" = true ]; then echo "python3-selenium is not installed, and under CI every test must run" >&2; exit 1; fi
    echo "python3-selenium is not installed: skipping" >&2
    exit 77
fi

WORK=$(mktemp -d)
LOG=$WORK.log
SERVER=
cleanup() {
    [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null
    e2e_stop
    rm -rf "$WORK" "$LOG"
}
trap cleanup EXIT
cp "$DEMO"/* "$WORK"/ || exit 1
before=$(od -A d -t u1 -v "$WORK/jurnal.txt")

"$KLIOWEB" "$WORK" --listen 127.0.0.1:0 2>"$LOG" &
SERVER=$!
address() { grep -o 'http://127.0.0.1:[0-9]*/' "$LOG"; }
e2e_until 10 address >/dev/null || { cat "$LOG" >&2; echo "FAIL: klioweb did not start" >&2; exit 1; }
URL=$(address)

[ -n "$SHOTS" ] && mkdir -p "$SHOTS"
timeout 180 "$PYTHON" "$HERE/klioweb_browser.py" "$URL" "$(command -v chromium)" \
    "$(command -v chromedriver)" ${SHOTS:+"$SHOTS"} || {
    echo "FAIL: the browsers' run" >&2; tail -20 "$LOG" >&2; exit 1; }

# SIGTERM: the server ends by itself, cleanly.
kill -TERM "$SERVER"
ended() { ! kill -0 "$SERVER" 2>/dev/null; }
e2e_until 10 ended || { echo "FAIL: klioweb did not end on SIGTERM" >&2; exit 1; }
wait "$SERVER"
status=$?
SERVER=
[ "$status" = 0 ] || { echo "FAIL: klioweb ended with $status" >&2; cat "$LOG" >&2; exit 1; }
grep -q "работа завершена" "$LOG" || { echo "FAIL: no clean end in the log" >&2; exit 1; }
# One line per request, and never an answer.
grep -q "POST /run 303" "$LOG" || { echo "FAIL: requests are not logged" >&2; exit 1; }
if grep -q "Сумма\|answer=" "$LOG"; then echo "FAIL: an answer is in the log" >&2; exit 1; fi

# Exactly one byte of jurnal.txt changed: Попов Андрей (group 1, student 1), the first lesson of
# the first topic of the first subject, whose two bits lie in the low bits of the marks block's
# first byte (byte 7665 + 15 + 510 + 30), now 3 for the mark 5. The self-test wrote nothing.
after=$(od -A d -t u1 -v "$WORK/jurnal.txt")
changed=$(diff <(echo "$before" | awk '{for (i = 2; i <= NF; i++) print $1 + i - 2, $i}') \
               <(echo "$after" | awk '{for (i = 2; i <= NF; i++) print $1 + i - 2, $i}') |
          grep -c '^>')
[ "$changed" = 1 ] || { echo "FAIL: $changed bytes of jurnal.txt changed, expected 1" >&2; exit 1; }
byte=$(od -A n -t u1 -j $((7665 + 15 + 510 + 30)) -N 1 "$WORK/jurnal.txt" | tr -d ' ')
[ $((byte & 3)) = 3 ] || { echo "FAIL: the lesson's bits hold $((byte & 3)), expected 3" >&2; exit 1; }

# kliodos's progress report reads the mark back: group 10Б, student Попов Андрей, the lesson.
e2e_start "$KLIODOS" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1
e2e_keys M-y
e2e_wait_for "10Б" || exit 1
e2e_keys Down Enter
e2e_keys M-c
e2e_wait_for "Попов Андрей" || exit 1
e2e_keys Down Enter
e2e_pick_demo_lesson
e2e_keys M-p
e2e_wait_for "Студент : Попов Андрей" || exit 1
e2e_screen | grep -q "Урок    : Сложение и вычитание .*- 5" ||
    e2e_fail "kliodos's report does not show the mark 5"
e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
echo "PASS"
