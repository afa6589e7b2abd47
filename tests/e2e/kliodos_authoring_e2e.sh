#!/usr/bin/env bash
# An author writes a lesson and a test through the control panel of a fresh knowledge base; the
# four store files must hold exactly the stored forms; a student then studies the lesson; after
# further saves, Alt-X compacts both stores.
# Usage: kliodos_authoring_e2e.sh PATH_TO_KLIODOS
set -u
KLIODOS=$(realpath "${1:?usage: $0 PATH_TO_KLIODOS}")
source "$(dirname "$0")/kliodos_lib.sh"

WORK=$(mktemp -d)
trap 'e2e_stop; rm -rf "$WORK"' EXIT

# Focus moves by Tab through the panel's controls in insertion order (hidden ones skipped).
tabs() { e2e_tabs "$1"; }
backtabs() { e2e_backtabs "$1"; }
# The bytes of a file as lower-case hex, and a check against the expected hex.
hex() { od -An -v -tx1 "$WORK/$1" 2>/dev/null | tr -d ' \n'; }
bytes_are() {
    local file=$1 want=$2 got
    got=$(hex "$file")
    [ "$got" = "$want" ] && return 0
    echo "$file holds $got, expected $want" >&2
    return 1
}
expect_bytes() { bytes_are "$@" || e2e_fail "$1 is not as expected"; }
# Waits until a file holds the expected bytes (the program writes while the script goes on).
wait_bytes() { e2e_until 5 bytes_are "$@" || e2e_fail "$1 is not as expected"; }

# Expected stored forms (code page 866).
PRIVET="8fe0a8a2a5e22c20aca8e021"              # "Привет, мир!" (12 bytes)
VTORAYA="82e2aee0a0ef20e1e2e0aeaaa0"           # "Вторая строка" (13 bytes)
LESSON1="000002000c${PRIVET}0d${VTORAYA}"
TASK="0000010005322b323d3f"                     # one line "2+2=?"
ANSWER="000001000134"                           # one line "4"
HINT="0000010006e7f1e2adaea5"                    # one line "чётное"
TEST1="${TASK}${ANSWER}${HINT}2c01000001000000"  # time 300, not hard, ready, code 0x0000

e2e_start "$KLIODOS" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1

# Development mode: Tab to the password line, the default password, Enter. The focus then
# rests on the mode buttons, the first control of the cycle:
#   0 modes, 1 OK, 2 Cancel, 3 Урок, 4 Тест, 5 Предмет, 6 Тема, 7..10 the subject, topic,
#   lesson and test lines, ..., 16 Добавить, 17 Удалить, 18 Редактор, 19 the list.
# Every list command (and an add, which shows the list again) gives the list the focus.
e2e_unlock

# A subject, a topic, a lesson and a test, each added and then picked from the list.
e2e_keys M-e
backtabs 12
e2e_type "Физика"
tabs 9 && e2e_keys Enter
e2e_keys Enter
e2e_wait_for "  Физика" || exit 1

e2e_keys M-t
backtabs 11
e2e_type "Механика"
tabs 8 && e2e_keys Enter
e2e_keys Enter
e2e_wait_for "Teма   ▄ Механика" || exit 1

e2e_keys M-o
backtabs 10
e2e_type "Введение"
tabs 7 && e2e_keys Enter
e2e_keys Enter
e2e_wait_for "Урoк   ▄ Введение" || exit 1

backtabs 15 && e2e_keys Enter   # the "Tест" button
backtabs 9
e2e_type "T1"
tabs 6 && e2e_keys Enter
e2e_keys Enter
e2e_wait_for "Tест   ▄ T1" || exit 1

# The test: task, reference answer, hint; ready for use; OK.
e2e_keys M-k
e2e_wait_for "Тест : T1" || exit 1
e2e_wait_for "Урок:Введение" || exit 1
tabs 3
e2e_type "2+2=?"
e2e_keys Tab
e2e_type "4"
e2e_keys Tab
e2e_type "чётное"
backtabs 5
e2e_keys Down Space
e2e_wait_for "[X] Готовность к эксплуатации" || exit 1
e2e_keys Enter
e2e_wait_gone "Тест : T1" || exit 1
wait_bytes test.txt "$TEST1"
wait_bytes test.spr "0100""00000080""00000000"

# The lesson: pick it again (the test is then unchosen) and write two lines of Cyrillic.
e2e_keys M-o
e2e_keys Enter
e2e_wait_for "Урoк   ▄ Введение" || exit 1
e2e_keys M-k
e2e_wait_for "Предметная область для подготовки урока" || exit 1
e2e_type "Привет, мир!"
e2e_keys Enter
e2e_type "Вторая строка"
e2e_keys Escape
e2e_wait_for "Вы хотите выйти без записи?" || exit 1
e2e_keys M-n
e2e_wait_gone "Предметная область для подготовки урока" || exit 1
wait_bytes urok.txt "$LESSON1"
wait_bytes urok.spr "0100""0f000000""00000000"

# A student studies it.
e2e_keys M-m Right
e2e_wait_for "(•) Изучение" || exit 1
e2e_keys M-k
e2e_wait_for "Урок : Введение" || exit 1
e2e_wait_for "Предмет:Физика" || exit 1
e2e_wait_for "Привет, мир!" || exit 1
e2e_wait_for "Вторая строка" || exit 1
e2e_keys Escape
e2e_wait_gone "Урок : Введение" || exit 1

# More saves: the lesson once more (a third line), the test twice.
e2e_keys M-m Left
e2e_wait_for "(•) Разраб" || exit 1
e2e_keys M-k
e2e_wait_for "Предметная область для подготовки урока" || exit 1
e2e_keys Down End   # to the end of the second line
e2e_keys Enter
e2e_type "abc"
e2e_keys Escape
e2e_wait_for "Вы хотите выйти без записи?" || exit 1
e2e_keys M-n
e2e_wait_gone "Предметная область для подготовки урока" || exit 1
LESSON2="000003000c${PRIVET}0d${VTORAYA}03616263"
wait_bytes urok.txt "${LESSON1}${LESSON2}"

tabs 4 && e2e_keys Enter        # from the mode buttons to the "Tест" button
e2e_keys Enter                  # the list: pick "T1"
e2e_wait_for "Tест   ▄ T1" || exit 1
for round in 1 2; do
    e2e_keys M-k
    e2e_wait_for "Тест : T1" || exit 1
    e2e_keys Enter
    e2e_wait_gone "Тест : T1" || exit 1
done
wait_bytes test.txt "${TEST1}${TEST1}${TEST1}"

# Alt-X: both stores compacted to one record per index entry.
e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
expect_bytes urok.txt "$LESSON2"
expect_bytes urok.spr "0100""0f000000""00000000"
expect_bytes test.txt "$TEST1"
expect_bytes test.spr "0100""00000080""00000000"
echo "PASS"
