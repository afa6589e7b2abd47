#!/usr/bin/env bash
# Two kliodos in one knowledge base at once: two authors save two lessons at the same moment and
# both texts survive both exits; then two students take a rating test at the same time and both
# marks are kept.
# Usage: kliodos_shared_e2e.sh KLIODOS KB_BUILDER
set -u
KLIODOS=$1
KB_BUILDER=$2
source "$(dirname "$0")/kliodos_lib.sh"

e2e_built_kb "$KB_BUILDER"

# A second lesson beside "Линзы" and a second student beside "Иванов", field by field.
python3 - "$WORK" <<'PY'
import sys
work = sys.argv[1]
def put(name, offset, width, text):
    with open(f"{work}/{name}", "r+b") as f:
        f.seek(offset)
        f.write(text.encode("cp866").ljust(width, b"\0"))
put("predmets.txt", 130 + 95 * 1, 65, "Призмы")  # subject 0, topic 0, lesson 1
put("jurnal.txt", 15 + 510 * 1, 30, "Петров")    # group 0, student 1
PY

ONE="klio-e2e-$$-one"
TWO="klio-e2e-$$-two"
# as NAME: the following e2e_* calls talk to that program's terminal.
as() { E2E_SESSION=$1; }
both_start() {
    as "$ONE" && e2e_start "$KLIODOS" "$WORK"
    as "$TWO" && e2e_start "$KLIODOS" "$WORK"
    as "$ONE" && { e2e_wait_for "Пульт управления разработкой" || exit 1; }
    as "$TWO" && { e2e_wait_for "Пульт управления разработкой" || exit 1; }
}
both_exit() {
    as "$ONE" && e2e_keys M-x
    as "$TWO" && e2e_keys M-x
    as "$ONE" && { e2e_wait_for "[exit 0]" 20 || exit 1; }
    as "$TWO" && { e2e_wait_for "[exit 0]" 20 || exit 1; }
    e2e_tmux kill-session -t "$ONE"
    e2e_tmux kill-session -t "$TWO"
}

# The lines of every lesson the index names, as "code: line|line" (what a reader sees).
lessons() {
    python3 - "$WORK" <<'PY'
import struct, sys
work = sys.argv[1]
spr = open(f"{work}/urok.spr", "rb").read()
txt = open(f"{work}/urok.txt", "rb").read()
(n,) = struct.unpack_from("<H", spr, 0)
for i in range(n):
    key, off = struct.unpack_from("<II", spr, 2 + 8 * i)
    _tag, count = struct.unpack_from("<HH", txt, off)
    pos, lines = off + 4, []
    for _ in range(count):
        size = txt[pos]
        lines.append(txt[pos + 1:pos + 1 + size].decode("cp866"))
        pos += 1 + size
    print(f"{key:04x}: " + "|".join(lines))
PY
}

# ---- two authors ----
both_start
# author LESSON_KEYS TEXT: unlocks Development mode, picks the lesson, opens its editor, types.
author() {
    e2e_keys Tab
    e2e_type 529471
    e2e_keys Enter
    e2e_wait_for "Дoбавить" || exit 1
    e2e_keys BTab BTab BTab    # the list
    e2e_keys M-e && e2e_wait_for "Физика" && e2e_keys Enter
    e2e_keys M-t && e2e_wait_for "Оптика" && e2e_keys Enter
    e2e_keys M-o && e2e_wait_for "$1" && e2e_keys $2 Enter
    e2e_wait_for "Урoк   ▄ $1" || exit 1
    e2e_keys M-k
    e2e_wait_for "Предметная область для подготовки урока" || exit 1
    e2e_type "$3"
}
as "$ONE" && author "Линзы" Home "Собирающая линза"
as "$TWO" && author "Призмы" Down "Призма разлагает свет"
# Both save at the same moment: Esc, then "No" to leaving without saving.
as "$ONE" && e2e_keys Escape
as "$TWO" && e2e_keys Escape
as "$ONE" && { e2e_wait_for "Вы хотите выйти без записи?" || exit 1; }
as "$TWO" && { e2e_wait_for "Вы хотите выйти без записи?" || exit 1; }
as "$ONE" && e2e_keys M-n
as "$TWO" && e2e_keys M-n
as "$ONE" && { e2e_wait_gone "Предметная область для подготовки урока" || exit 1; }
as "$TWO" && { e2e_wait_gone "Предметная область для подготовки урока" || exit 1; }
both_exit

want=$'000f: Собирающая линза\n001f: Призма разлагает свет'
got=$(lessons | sort)
[ "$got" = "$want" ] || { echo "lessons after both exits:"; echo "$got"; echo "expected:"; echo "$want"; exit 1; } >&2
[ ! -e "$WORK/urok2.txt" ] && [ ! -e "$WORK/urok2.spr" ] || { echo "a compaction was left half done" >&2; exit 1; }

# ---- two students ----
both_start
# student DOWNS: picks group 9А, the student DOWNS rows down, lesson "Линзы", rating mode.
student() {
    e2e_keys BTab BTab BTab
    e2e_keys M-y && e2e_wait_for "9А" && e2e_keys Enter
    e2e_keys M-c && e2e_wait_for "Петров" && e2e_keys $1 Enter
    e2e_keys M-e && e2e_wait_for "Физика" && e2e_keys Enter
    e2e_keys M-t && e2e_wait_for "Оптика" && e2e_keys Enter
    e2e_keys M-o && e2e_wait_for "Линзы" && e2e_keys Home Enter
    e2e_wait_for "Урoк   ▄ Линзы" || exit 1
    e2e_keys M-m Right Right Right
    e2e_wait_for "(•) Рейтинг" || exit 1
    e2e_keys M-k
    e2e_wait_for "Желаемая оценка" || exit 1
    e2e_keys M-n
}
as "$ONE" && student Home
as "$TWO" && student Down
for round in 1 2 3; do
    for who in "$ONE" "$TWO"; do
        as "$who"
        e2e_wait_for "Сколько будет 6 * 7?" || exit 1
        e2e_type "42"
        e2e_keys M-k
    done
    for who in "$ONE" "$TWO"; do
        as "$who"
        e2e_wait_for "Ваш ответ верен! Тест зачтен." || exit 1
        e2e_keys M-a
        e2e_wait_gone "Ваш ответ верен! Тест зачтен." || exit 1
    done
done
for who in "$ONE" "$TWO"; do
    as "$who"
    e2e_wait_for "Ваша оценка - 5" || exit 1
    e2e_keys M-k
    e2e_wait_gone "Ваша оценка - 5" || exit 1
done
both_exit

# Mark 5 is stored as 3 in the low bits of each student's first marks word.
mark_bits() { od -A n -t u1 -j "$1" -N 1 "$WORK/jurnal.txt" | tr -d ' '; }
[ "$(mark_bits 45)" = 3 ] || { echo "Иванов's mark is $(mark_bits 45), expected 3" >&2; exit 1; }
[ "$(mark_bits 555)" = 3 ] || { echo "Петров's mark is $(mark_bits 555), expected 3" >&2; exit 1; }
echo "PASS"
