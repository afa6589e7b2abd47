#!/usr/bin/env bash
# Mouse clicks whose press and release reach kliodos in one write (touchpad taps, SSH, a busy
# redraw) each take effect: 50 of them alternate between two input lines, each followed by a
# letter; and a double click sent in one write still picks a list row.
# Usage: kliodos_clicks_e2e.sh KLIODOS
set -u
KLIODOS=$1
source "$(dirname "$0")/kliodos_lib.sh"

WORK=$(mktemp -d)
trap 'e2e_stop; rm -rf "$WORK"' EXIT

# SGR mouse reports (1-based column and row): press and release at one cell.
click() { printf '\\x1b[<0;%d;%dM\\x1b[<0;%d;%dm' "$1" "$2" "$1" "$2"; }
# The subject line lies on screen row 13, the topic line on row 15; column 31 is inside both.
SUBJECT_CLICK=$(click 31 14)
TOPIC_CLICK=$(click 31 16)

e2e_start "$KLIODOS" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1
mouse_flag() { e2e_tmux display-message -p -t "$E2E_SESSION" '#{mouse_standard_flag}'; }
[ "$(mouse_flag)" = 1 ] || e2e_fail "mouse reports were not switched on"

for ((i = 0; i < 25; i++)); do
    e2e_send_bytes "$SUBJECT_CLICK"
    e2e_type a
    e2e_send_bytes "$TOPIC_CLICK"
    e2e_type b
done
A25=$(printf 'a%.0s' {1..25})
B25=$(printf 'b%.0s' {1..25})
row_holds() { e2e_row "$1" | grep -qF "▄ $2 "; }
e2e_until 10 row_holds 13 "$A25" || e2e_fail "the subject line lost clicks"
e2e_until 10 row_holds 15 "$B25" || e2e_fail "the topic line lost clicks"

# A double click in one write on the first row of the (empty) subject list picks it.
e2e_keys M-e
e2e_wait_for "Пульт управления разработкой" || exit 1
e2e_send_bytes "$(click 11 6)$(click 11 6)"
e2e_wait_for "А выбирать-то нечего..." || exit 1
e2e_keys Enter
e2e_wait_gone "А выбирать-то нечего..." || exit 1

e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
[ "$(mouse_flag)" = 0 ] || e2e_fail "mouse reports were left on"
echo "PASS"
