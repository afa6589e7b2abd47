#!/usr/bin/env bash
# A school's shared knowledge base: the files belong to another user (root here, as CI runs) and
# the student may write only jurnal.txt. The student, an unprivileged user (nobody, under root),
# takes a rating test in kliodos and reads the mark in the progress report; the catalogue and
# the stores stay byte for byte as they were. Then, with jurnal.txt read-only too, a rating says
# that the mark was not recorded, and a missing base in a directory the student may not write is
# refused in one line that says why.
# Usage: kliodos_readonly_e2e.sh KLIODOS KB_BUILDER
set -u
KLIODOS=$1
KB_BUILDER=$2
source "$(dirname "$0")/kliodos_lib.sh"
require_tools setpriv od sha256sum

e2e_built_kb "$KB_BUILDER"
# As root the student is nobody; an ordinary user running the test is the student himself, on
# files he has made read-only.
as_student=()
if [ "$(id -u)" = 0 ]; then
    as_student=("$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups)
fi
empty=$(mktemp -d) bin=$(mktemp -d)
trap 'e2e_stop; chmod -R u+w "$WORK" "$empty"; rm -rf "$WORK" "$empty" "$bin"' EXIT
chmod 755 "$WORK" "$XDG_CONFIG_HOME" "$empty" "$bin"
# The student runs a copy of kliodos: the build tree may lie in a folder that only root may enter.
install -m 755 "$KLIODOS" "$bin/kliodos"
KLIODOS=$bin/kliodos
chmod 444 "$WORK"/*
chmod 555 "$WORK"
chmod 666 "$WORK/jurnal.txt"
stores() { (cd "$WORK" && sha256sum $(ls predmets.txt urok.* test.* 2>/dev/null)); }
before=$(stores)

mark_bits() { od -A n -t u1 -j 45 -N 1 "$WORK/jurnal.txt" | tr -d ' '; }

# rate: a rating test of the first lesson by the first student, answered right.
rate() {
    e2e_start "${as_student[0]:-$KLIODOS}" "$WORK" "${as_student[@]:1}" \
        "${as_student[0]:+$KLIODOS}"
    e2e_wait_for "Пульт управления разработкой" || exit 1
    e2e_keys M-y
    e2e_wait_for "9А" || exit 1
    e2e_keys Enter
    e2e_keys M-c
    e2e_wait_for "Иванов" || exit 1
    e2e_keys Enter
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
    e2e_keys M-m Right Right Right
    e2e_wait_for "(•) Рейтинг" || exit 1
    e2e_keys M-k
    e2e_wait_for "Желаемая оценка" || exit 1
    e2e_keys M-n
    for round in 1 2 3; do
        e2e_wait_for "Сколько будет 6 * 7?" || exit 1
        e2e_type "42"
        e2e_keys M-k
        e2e_wait_for "Ваш ответ верен! Тест зачтен." || exit 1
        e2e_keys M-a
        e2e_wait_gone "Ваш ответ верен! Тест зачтен." || exit 1
    done
}

# 1. jurnal.txt writable: the mark is written and the report shows it.
rate
e2e_wait_for "Ваша оценка - 5" || exit 1
e2e_keys M-k
e2e_wait_gone "Ваша оценка - 5" || exit 1
[ "$(mark_bits)" = 3 ] || e2e_fail "jurnal.txt byte 45 is $(mark_bits), expected 3"
e2e_keys M-p
e2e_wait_for "Студент : Иванов" || exit 1
e2e_screen | grep -q "Урок    : Линзы .*- 5" || e2e_fail "the report does not show the mark 5"
e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
after=$(stores)
[ "$before" = "$after" ] || e2e_fail "a read-only file changed"
[ -z "$(find "$WORK" -name '*.$$$' -o -name '*.tmp')" ] || e2e_fail "files left in the base"
e2e_stop

# 2. jurnal.txt read-only as well: the mark is shown and said to be lost.
printf '\0' | dd of="$WORK/jurnal.txt" bs=1 seek=45 conv=notrunc status=none
chmod 444 "$WORK/jurnal.txt"
rate
# The register says which file and why, then the mark box says the mark is not recorded.
e2e_wait_for "Не могу открыть файл jurnal.txt: нет" || exit 1
e2e_keys Enter
e2e_wait_for "Оценка НЕ записана в журнал" || exit 1
e2e_on_screen "Ваша оценка - 5" || e2e_fail "the mark itself is not shown"
e2e_keys M-k
[ "$(mark_bits)" = 0 ] || e2e_fail "jurnal.txt changed though it is read-only"
e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
e2e_stop

# 3. No base in a directory the student may not write: one line with the cause, nothing made.
# (as an ordinary user the directory is made read-only to himself)
[ "$(id -u)" = 0 ] || chmod 555 "$empty"
e2e_start "${as_student[0]:-$KLIODOS}" "$empty" "${as_student[@]:1}" "${as_student[0]:+$KLIODOS}"
e2e_wait_for "нет права записи" || exit 1
e2e_wait_for "[exit 1]" || exit 1
[ -z "$(ls -A "$empty")" ] || e2e_fail "files were made: $(ls -A "$empty")"
echo "PASS"
