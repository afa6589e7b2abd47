#!/usr/bin/env bash
# The terminal goes away under a running kliodos without a hang-up signal reaching it: the
# program was started by a wrapper that ignores SIGHUP (as make, or a login script, may be), and
# the terminal closes in the middle of a rating test. kliodos must end within a second as a
# hang-up ends it (status 129), and write no mark for the unfinished run.
# Usage: kliodos_hangup_e2e.sh KLIODOS KB_BUILDER
set -u
KLIODOS=$(realpath "$1")
KB_BUILDER=$(realpath "$2")
source "$(dirname "$0")/kliodos_lib.sh"

e2e_built_kb "$KB_BUILDER"
# The two mark bits of the student's word for the lesson (see kliodos_rating_e2e.sh).
mark_bits() { od -A n -t u1 -j 45 -N 1 "$WORK/jurnal.txt" | tr -d ' '; }

# The wrapper leads the terminal's session (so only it gets the hang-up) and ignores SIGHUP;
# it records kliodos's exit status once kliodos ends.
cat >"$WORK/wrapper.sh" <<SH
trap '' HUP
cd '$WORK' && '$KLIODOS'
echo \$? > '$WORK/status.new' && mv '$WORK/status.new' '$WORK/status'
SH
e2e_tmux -f /dev/null new-session -d -s "$E2E_SESSION" -x 80 -y 25 "exec bash '$WORK/wrapper.sh'"
e2e_tmux set-option -t "$E2E_SESSION" status off >/dev/null
e2e_wait_for "Пульт управления разработкой" || exit 1

# Into a rating test: group, student, subject, topic, lesson, mode "Рейтинг", OK, normal level.
e2e_keys M-y Enter M-c Enter M-e Enter M-t Enter M-o Enter
e2e_keys M-m Right Right Right
e2e_wait_for "(•) Рейтинг" || exit 1
e2e_keys M-k
e2e_wait_for "Желаемая оценка" || exit 1
e2e_keys M-n
e2e_wait_for "Тестирующее задание" || exit 1
wrapper=$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')
pid=$(pgrep -P "$wrapper") || e2e_fail "kliodos is not running"

# The terminal goes away: the tmux server and every pane's terminal with it.
e2e_stop
ended() { [ -s "$WORK/status" ]; }
e2e_until 1 ended || {
    kill -KILL "$pid" 2>/dev/null
    echo "FAIL: kliodos still runs a second after its terminal closed" >&2
    exit 1
}
[ "$(cat "$WORK/status")" = 129 ] || { echo "FAIL: exit status $(cat "$WORK/status")" >&2; exit 1; }
[ "$(mark_bits)" = 0 ] || { echo "FAIL: a mark was written for an unfinished run" >&2; exit 1; }
echo "PASS"
