#!/usr/bin/env bash
# A student takes a rating test in kliodos: picks his group, himself and a lesson, answers the
# three tests and finds the mark in the register file and in the progress report.
# Usage: kliodos_rating_e2e.sh KLIODOS KB_BUILDER
set -u
KLIODOS=$1
KB_BUILDER=$2
source "$(dirname "$0")/kliodos_lib.sh"

e2e_built_kb "$KB_BUILDER"

# The low two bits of the student's word for the lesson: group 0, student 0, subject 0, topic 0,
# lesson 0 lie in byte 15 + 30 = 45 of jurnal.txt.
mark_bits() { od -A n -t u1 -j 45 -N 1 "$WORK/jurnal.txt" | tr -d ' '; }
[ "$(mark_bits)" = 0 ] || { echo "the register is not empty at the start" >&2; exit 1; }

e2e_start "$KLIODOS" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1

# Group and student: each list takes the focus, Enter picks its first row.
e2e_keys M-y
e2e_wait_for "9А" || exit 1
e2e_keys Enter
e2e_keys M-c
e2e_wait_for "Иванов" || exit 1
e2e_keys Enter
# Subject, topic and lesson.
e2e_keys M-e
e2e_wait_for "Физика" || exit 1
e2e_keys Enter
e2e_keys M-t
e2e_wait_for "Оптика" || exit 1
e2e_keys Enter
e2e_keys M-o
e2e_wait_for "Линзы" || exit 1
e2e_keys Enter
lesson_picked() { e2e_screen | grep -q "Урoк .* Линзы"; }
e2e_until 10 lesson_picked || e2e_fail "the lesson was not picked"

# Mode "Рейтинг", then OK; the normal level.
e2e_keys M-m Right Right Right
e2e_wait_for "(•) Рейтинг" || exit 1
e2e_keys M-k
e2e_wait_for "Желаемая оценка" || exit 1
e2e_keys M-n

for round in 1 2 3; do
    e2e_wait_for "Тестирующее задание" || exit 1
    e2e_wait_for "Сколько будет 6 * 7?" || exit 1
    if [ "$round" = 1 ]; then
        # The countdown runs in the real terminal too.
        e2e_wait_for "Время для ответа  298" 5 || exit 1
    fi
    e2e_type "42"
    e2e_keys M-k
    e2e_wait_for "Ваш ответ верен! Тест зачтен." || exit 1
    e2e_keys M-a
    e2e_wait_gone "Ваш ответ верен! Тест зачтен." || exit 1
done

e2e_wait_for "Ваша оценка - 5" || exit 1
e2e_keys M-k
e2e_wait_gone "Ваша оценка - 5" || exit 1

# Mark 5 is stored as 3 in the lesson's two bits.
[ "$(mark_bits)" = 3 ] || e2e_fail "jurnal.txt byte 45 is $(mark_bits), expected 3"

# The progress report reads it back.
e2e_keys M-p
e2e_wait_for "Студент : Иванов" || exit 1
e2e_screen | grep -q "Урок    : Линзы .*- 5" || e2e_fail "the report does not show the mark 5"

e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
echo "PASS"
