#!/usr/bin/env bash
# A lesson saved under a file-size limit (ulimit -f) that the lesson store already passes: the
# append fails and is reported like a full disk; kliodos keeps running, the editor keeps its text
# and the index still names the old lesson.
# Usage: kliodos_file_limit_e2e.sh KLIODOS DEMO_DIR
set -u
KLIODOS=$(realpath "$1")
DEMO=$2
source "$(dirname "$0")/kliodos_lib.sh"

WORK=$(mktemp -d)
RUN=$(mktemp -d)
trap 'e2e_stop; rm -rf "$WORK" "$RUN"' EXIT
cp "$DEMO"/* "$WORK"/ || exit 1
# The limit lies before the end of the lesson store, where a save appends; nothing else is
# written past it.
limit_kb=$(( $(stat -c %s "$WORK/urok.txt") / 1024 ))
printf '#!/usr/bin/env bash\nulimit -f %s\nexec %q "$@"\n' "$limit_kb" "$KLIODOS" >"$RUN/kliodos"
chmod 755 "$RUN/kliodos"
index_before=$(od -An -tx1 -v "$WORK/urok.spr")

e2e_start "$RUN/kliodos" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1
e2e_unlock

e2e_pick_demo_lesson

e2e_keys M-k
e2e_wait_for "Предметная область для подготовки урока" || exit 1
e2e_keys C-End Enter
e2e_type "Строка, которая не поместится в файл."
e2e_keys Escape
e2e_wait_for "Вы хотите выйти без записи?" || exit 1
e2e_keys M-n
e2e_wait_for "предельного" || exit 1
e2e_not_on_screen "[exit" || e2e_fail "kliodos ended"
e2e_keys Enter
e2e_wait_gone "предельного" || exit 1
e2e_wait_for "Предметная область для подготовки урока" || exit 1
e2e_wait_for "Строка, которая не поместится в файл." || exit 1
[ "$(od -An -tx1 -v "$WORK/urok.spr")" = "$index_before" ] || e2e_fail "the index changed"
echo "kliodos file limit e2e: ok"
