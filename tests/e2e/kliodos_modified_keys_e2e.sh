#!/usr/bin/env bash
# Modified keys under TERM=screen-256color (GNU screen, older tmux setups), whose terminal
# description lacks them: Alt-F3, Ctrl-F5, Ctrl- and Shift-arrows, Ctrl-Home, Alt-Up and Shift-F1
# reach the panel list, an input line and a memo without typing any part of their sequences and
# without firing a hot key; Ctrl-End still reaches the end of a memo.
# Usage: kliodos_modified_keys_e2e.sh KLIODOS DEMO_DIR
set -u
KLIODOS=$(realpath "$1")
DEMO=$2
source "$(dirname "$0")/kliodos_lib.sh"

WORK=$(mktemp -d)
trap 'e2e_stop; rm -rf "$WORK"' EXIT
cp "$DEMO"/* "$WORK"/ || exit 1

# Each key as the terminal sends it, one write per key.
MODIFIED_KEYS=(
    '\x1b[1;3R'  # Alt-F3
    '\x1b[15;5~' # Ctrl-F5
    '\x1b[1;5D'  # Ctrl-Left
    '\x1b[1;5C'  # Ctrl-Right
    '\x1b[1;2D'  # Shift-Left
    '\x1b[1;2C'  # Shift-Right
    '\x1b[1;5H'  # Ctrl-Home
    '\x1b[1;3A'  # Alt-Up
    '\x1b[1;2P'  # Shift-F1
)
send_modified_keys() {
    local k
    for k in "${MODIFIED_KEYS[@]}"; do e2e_send_bytes "$k"; done
}
CTRL_END='\x1b[1;5F'
no_tails() {
    e2e_screen | grep -qE '1;[235]|15;5' && e2e_fail "a sequence's tail was typed"
    return 0
}

e2e_start "$(command -v env)" "$WORK" TERM=screen-256color "$KLIODOS"
e2e_wait_for "Пульт управления разработкой" || exit 1

e2e_unlock  # so that the test editor can be opened later

# The panel list: the keys change nothing (a fired hot key would open a box or another list, and
# Enter would then not pick the first subject).
e2e_keys M-e
e2e_wait_for "Математика" || exit 1
send_modified_keys
e2e_keys Enter
subject_picked() { e2e_row 13 | grep -qE "Пр.дмет +▄ Математика"; }
e2e_until 10 subject_picked || e2e_fail "the subject list did not keep its focus and row"
no_tails

# Topic and lesson; then a new test "T9" (the test list, Tab back to the test line, add).
e2e_keys M-t Enter M-o Enter
lesson_picked() { e2e_row 17 | grep -qE "Ур.к +▄ Сложение и вычитание"; }
e2e_until 10 lesson_picked || e2e_fail "the lesson was not picked"
e2e_backtabs 15 # the list -> the "Tест" button
e2e_keys Enter
e2e_backtabs 9  # the list -> the test line
e2e_type T9
e2e_tabs 6      # the test line -> "Дoбавить"
e2e_keys Enter  # the new test is chosen (it lies below the list's visible rows)

# The test editor: the time line (an input line), then the task memo.
e2e_keys M-k
e2e_wait_for "Тест : T9" || exit 1
e2e_keys Tab
e2e_type 45
send_modified_keys
e2e_type 6
e2e_wait_for "ответа  456 " || exit 1
no_tails

e2e_keys Tab Tab
e2e_type abc
send_modified_keys
e2e_send_bytes "$CTRL_END"
e2e_type Z
e2e_wait_for "abcZ " || exit 1
no_tails
e2e_on_screen "Вы хотите выйти без записи?" && e2e_fail "a key closed the test editor"

e2e_keys Escape
e2e_wait_for "Вы хотите выйти без записи?" || exit 1
e2e_keys M-y
e2e_wait_gone "Тест : T9" || exit 1
e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
echo "PASS"
