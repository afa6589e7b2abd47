#!/usr/bin/env bash
# kliodos in a real terminal: the panel, unlocking, adding, renaming and deleting through it,
# the cascade message, Esc, and Alt-X restoring the terminal.
set -uo pipefail
KLIODOS=$1
here=$(dirname "$0")
source "$here/kliodos_lib.sh"
source "$here/kliodos_panel_lib.sh"

base=$(mktemp -d)
trap 'e2e_stop; rm -rf "$base"' EXIT

# Started from elsewhere with the knowledge base as its argument.
e2e_start "$KLIODOS" / "$base"
e2e_wait_for "Пульт управления разработкой" || exit 1
e2e_wait_for "Alt-X" || exit 1
[ "$(file_size "$base/predmets.txt")" = 179320 ] || e2e_fail "predmets.txt size"
[ "$(file_size "$base/jurnal.txt")" = 114975 ] || e2e_fail "jurnal.txt size"
for f in urok.txt urok.spr test.txt test.spr; do
    [ ! -e "$base/$f" ] || e2e_fail "$f was created at start"
done

# Esc does nothing: the password typed after it still reaches the panel.
e2e_keys Escape

# Unlock: Tab from the "Пароль" button to the password line.
e2e_keys Tab
e2e_type "529471"
e2e_wait_for "******" || exit 1
e2e_screen | grep -qF "[exit" && e2e_fail "Esc ended the program"
e2e_screen | grep -qF "529471" && e2e_fail "the password is shown"
e2e_keys Enter
e2e_wait_for "Дoбавить" || exit 1

# The cascade: a topic before a subject (the subject list then takes the focus).
panel_list_key M-t
e2e_wait_for "Нельзя выбирать тему раньше предмета" || exit 1
e2e_keys Enter
e2e_wait_gone "Нельзя выбирать тему раньше предмета" || exit 1

add_here() {  # LINE TEXT: type into the level's line and press "Дoбавить"
    panel_go "$1"
    e2e_type "$2"
    panel_press addButton
    e2e_wait_for "$2" || exit 1
}

add_here subjectLine "Физика"
panel_list_key M-t
add_here topicLine "Оптика"
panel_list_key M-o
add_here lessonLine "Линзы"
panel_press testButton
add_here testLine "T1"
panel_list_key M-y
add_here groupLine "ИВТ-1"
panel_list_key M-c
add_here studentLine "Иванов"

stored() { e2e_until 5 field_is "$@"; }
stored "$base/predmets.txt" 0 65 "Физика" || e2e_fail "subject"
stored "$base/predmets.txt" 65 65 "Оптика" || e2e_fail "topic"
stored "$base/predmets.txt" $((65 + 65)) 65 "Линзы" || e2e_fail "lesson"
stored "$base/predmets.txt" $((65 + 65 + 65)) 2 "T1" || e2e_fail "test"
stored "$base/jurnal.txt" 0 15 "ИВТ-1" || e2e_fail "group"
stored "$base/jurnal.txt" 15 30 "Иванов" || e2e_fail "student"
[ "$(file_size "$base/predmets.txt")" = 179320 ] || e2e_fail "predmets.txt size after adds"
[ "$(file_size "$base/jurnal.txt")" = 114975 ] || e2e_fail "jurnal.txt size after adds"

# Rename the student in the focused row (the first one).
panel_go studentLine
e2e_type "Петров"
panel_press renameButton
e2e_wait_for "Петров" || exit 1
stored "$base/jurnal.txt" 15 30 "Петров" || e2e_fail "rename"

# Delete the test: list the tests, confirm with OK.
panel_press testButton
panel_press deleteButton
e2e_wait_for "Подтвердите удаление - ОК" || exit 1
e2e_keys Enter
e2e_wait_gone "Подтвердите удаление" || exit 1
stored "$base/predmets.txt" $((65 + 65 + 65)) 2 "" || e2e_fail "delete"
field_is "$base/predmets.txt" $((65 + 65)) 65 "Линзы" || e2e_fail "delete took the lesson"

# Alt-X ends the run without a question and gives the terminal back.
e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
e2e_screen | grep -qF "Пульт управления" && e2e_fail "the panel is still on the screen"
# Deleting the test dropped its entries from test.spr; nothing else of the stores was written.
for f in urok.txt urok.spr test.txt; do
    [ ! -e "$base/$f" ] || e2e_fail "$f was written by a run that never opened the stores"
done
echo "kliodos panel e2e: ok"
