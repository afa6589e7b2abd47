#!/usr/bin/env bash
# First run on the demo knowledge base: the Help window shows the guide, the demo lesson can be
# studied, and a self-test on it runs three tests.
# Usage: kliodos_demo_e2e.sh KLIODOS DEMO_DIR
set -u
KLIODOS=$1
DEMO=$2
source "$(dirname "$0")/kliodos_lib.sh"

WORK=$(mktemp -d)
trap 'e2e_stop; rm -rf "$WORK"' EXIT
cp "$DEMO"/* "$WORK"/ || exit 1

e2e_start "$KLIODOS" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1

# Help shows the first lines of the guide, and Esc closes it.
e2e_keys M-h
e2e_wait_for "KLIO - руководство пользователя" || exit 1
e2e_wait_for "KLIO - программа для обучения и проверки знаний" || exit 1
e2e_keys Escape
e2e_wait_gone "KLIO - руководство пользователя" || exit 1

# Choose subject, topic and the demo lesson.
e2e_pick_demo_lesson

# Study: the lesson's text is shown.
e2e_keys M-m Right
e2e_wait_for "(•) Изучение" || exit 1
e2e_keys M-k
e2e_wait_for "Сложение - это действие, которое по двум числам находит" || exit 1
e2e_keys M-k
e2e_wait_gone "Сложение - это действие" || exit 1

# Self-test at the normal level: three tests, each answered correctly.
answer_for() {
    local screen
    screen=$(e2e_screen)
    case "$screen" in
        *"Сколько будет 8 + 7?"*) echo 15 ;;
        *"Найдите разность: 23 - 9."*) echo 14 ;;
        *"Как называется результат сложения?"*) echo "Сумма" ;;
        *"Сколько будет 36 + 47?"*) echo 83 ;;
        *) return 1 ;;
    esac
}
e2e_keys M-m Right
e2e_wait_for "(•) Самотест" || exit 1
e2e_keys M-k
e2e_wait_for "Желаемая оценка" || exit 1
e2e_keys M-n
for round in 1 2 3; do
    e2e_wait_for "Тестирующее задание" || exit 1
    e2e_until 5 answer_for >/dev/null || e2e_fail "round $round shows an unknown task"
    answer=$(answer_for)
    e2e_type "$answer"
    e2e_keys M-k
    e2e_wait_for "Ваш ответ верен! Тест зачтен." || exit 1
    e2e_keys M-a
    e2e_wait_gone "Ваш ответ верен! Тест зачтен." || exit 1
done
e2e_wait_for "Ваша оценка - " || exit 1
e2e_keys M-k
e2e_wait_gone "Ваша оценка - " || exit 1

e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
echo "PASS"
