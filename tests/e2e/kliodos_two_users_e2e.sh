#!/usr/bin/env bash
# Two real users on one shared knowledge base, as a school sets it up: a teacher (in the group
# klio-teachers, umask 077) and a student (not in it). The base's folder is the teachers' group's
# with the setgid bit; its files are 0664 and "jurnal.txt", which students write, 0666.
#  - The system password (root:klio-teachers 0640) unlocks for the teacher; for the student
#    neither the public default nor a password of their own does.
#  - The student holds a shared lock on the whole of "predmets.txt": the teacher's save still
#    goes through at once.
#  - The teacher's umask does not carry into the files the save replaces or makes: the student
#    still reads the lesson, and cannot open the writers' lock file.
# Creates the users (and the group when missing) and removes them again; runs as root only.
# Usage: kliodos_two_users_e2e.sh KLIODOS KB_BUILDER
set -u
KLIODOS=$(realpath "${1:?usage: $0 KLIODOS KB_BUILDER}")
KB_BUILDER=${2:?usage: $0 KLIODOS KB_BUILDER}

need() {
    echo "$1" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
}
[ "$(id -u)" = 0 ] || need "needs root to create the two users"
for tool in useradd userdel groupadd groupdel setpriv python3 stat; do
    command -v "$tool" >/dev/null || need "$tool is not installed"
done
source "$(dirname "$0")/kliodos_lib.sh"
# The system's python for the two users (root's PATH may lead to a python they cannot run).
USER_PY=$(PATH=/usr/local/bin:/usr/bin:/bin command -v python3) || need "python3 is not installed"

GROUP=klio-teachers
TEACHER=klio-e2e-teacher
STUDENT=klio-e2e-student
SYSTEM=/etc/klio/password
HOMES=$(mktemp -d)
SAVED=$HOMES/system-password.saved
made_group=""
made_etc=""
LOCKER=""

cleanup() {
    e2e_stop
    [ -n "$LOCKER" ] && kill "$LOCKER" 2>/dev/null && wait "$LOCKER" 2>/dev/null
    userdel "$TEACHER" 2>/dev/null
    userdel "$STUDENT" 2>/dev/null
    [ -n "$made_group" ] && groupdel "$GROUP" 2>/dev/null
    if [ -e "$SAVED" ]; then mv -f "$SAVED" "$SYSTEM"; else rm -f "$SYSTEM"; fi
    [ -n "$made_etc" ] && rmdir "$(dirname "$SYSTEM")" 2>/dev/null
    rm -rf "$HOMES" "${WORK:-}"
}

trap cleanup EXIT
# Left over by a run that was killed: gone before this one starts.
userdel "$TEACHER" 2>/dev/null
userdel "$STUDENT" 2>/dev/null
if ! getent group "$GROUP" >/dev/null; then
    groupadd "$GROUP" || need "cannot create the group $GROUP"
    made_group=yes
fi
[ -e "$SYSTEM" ] && cp -p "$SYSTEM" "$SAVED"
[ -d "$(dirname "$SYSTEM")" ] || made_etc=yes
useradd -M -d "$HOMES/$TEACHER" -G "$GROUP" "$TEACHER" || need "cannot create $TEACHER"
useradd -M -d "$HOMES/$STUDENT" "$STUDENT" || need "cannot create $STUDENT"

e2e_built_kb "$KB_BUILDER"
trap cleanup EXIT  # e2e_built_kb set its own
chmod 755 "$HOMES"
# The users run a copy of kliodos: the build tree may lie in a folder that only root may enter.
install -D -m 755 "$KLIODOS" "$HOMES/bin/kliodos"
KLIODOS=$HOMES/bin/kliodos
chgrp -R "$GROUP" "$WORK"
chmod 2775 "$WORK"
# The data files as the README sets them up; the writers' lock file the builder made goes, so that
# the first change makes it with the modes it derives from the catalogue's.
rm -f "$WORK/klio.lck"
find "$WORK" -type f -exec chmod 664 {} +
chmod 666 "$WORK/jurnal.txt"

# as_user USER UMASK COMMAND...: runs COMMAND as USER with their own home and config folder.
as_user() {
    local user=$1 mask=$2
    shift 2
    (umask "$mask" && exec setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups \
        env HOME="$HOMES/$user" XDG_CONFIG_HOME="$HOMES/$user/.config" "$@")
}
# A program for tmux that runs kliodos as USER with UMASK.
runner() {
    local user=$1 mask=$2 file=$HOMES/$1.sh
    mkdir -p "$HOMES/$user" && chown "$user" "$HOMES/$user"
    printf '#!/bin/sh\numask %s\nexec setpriv --reuid=%s --regid=%s --init-groups env HOME=%s XDG_CONFIG_HOME=%s %s "$@"\n' \
        "$mask" "$user" "$(id -g "$user")" "$HOMES/$user" "$HOMES/$user/.config" "$KLIODOS" >"$file"
    chmod 755 "$file"
    echo "$file"
}
TEACHER_RUN=$(runner "$TEACHER" 077)
STUDENT_RUN=$(runner "$STUDENT" 022)

# ---- the password ----
rm -f "$SYSTEM"
out=$(printf '555555\n555555\n' | "$KLIODOS" --set-password --system 2>&1) || e2e_fail "--system: $out"
[ "$(stat -c '%U %G %a' "$SYSTEM")" = "root $GROUP 640" ] ||
    e2e_fail "the system setting is $(stat -c '%U %G %a' "$SYSTEM")"
out=$(printf '111111\n111111\n' | as_user "$STUDENT" 022 "$KLIODOS" --set-password 2>&1) ||
    e2e_fail "a student's own setting: $out"
echo "$out" | grep -qF "действует общий пароль" || e2e_fail "--set-password did not say: $out"

e2e_start "$STUDENT_RUN" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1
for typed in 529471 111111; do
    e2e_keys Tab
    e2e_type "$typed"
    e2e_keys Enter
    e2e_wait_for "Режим разработки закрыт" || exit 1
    e2e_on_screen "Дoбавить" && e2e_fail "$typed unlocked for the student"
    e2e_keys Enter
    e2e_wait_gone "Режим разработки закрыт" || exit 1
    e2e_keys BTab
done
e2e_keys M-x
e2e_wait_for "[exit 0]" 20 || exit 1
e2e_stop

# ---- a reader's lock, the teacher's save ----
# Started directly (not in a subshell), so that $! is the holder itself; it ends by itself too.
setpriv --reuid="$STUDENT" --regid="$(id -g "$STUDENT")" --init-groups "$USER_PY" -c '
import fcntl, sys, time
f = open(sys.argv[1], "rb")
fcntl.lockf(f, fcntl.LOCK_SH, 0, 0)  # the whole file, as far as it may ever go
open(sys.argv[2], "w").close()
time.sleep(120)' "$WORK/predmets.txt" "$HOMES/$STUDENT/locked" </dev/null >/dev/null 2>&1 &
LOCKER=$!
e2e_until 10 test -e "$HOMES/$STUDENT/locked" || e2e_fail "the student's lock was not taken"

e2e_start "$TEACHER_RUN" "$WORK"
e2e_wait_for "Пульт управления разработкой" || exit 1
e2e_keys Tab
e2e_type 555555
e2e_keys Enter
e2e_wait_for "Дoбавить" || exit 1
e2e_keys BTab BTab BTab
e2e_keys M-e && e2e_wait_for "Физика" && e2e_keys Enter
e2e_keys M-t && e2e_wait_for "Оптика" && e2e_keys Enter
e2e_keys M-o && e2e_wait_for "Линзы" && e2e_keys Home Enter
e2e_wait_for "Урoк   ▄ Линзы" || exit 1
e2e_keys M-k
e2e_wait_for "Предметная область для подготовки урока" || exit 1
e2e_keys C-End
e2e_keys Enter
e2e_type "Рассеивающая линза"
e2e_keys Escape
e2e_wait_for "Вы хотите выйти без записи?" || exit 1
e2e_keys M-n
# Saved: a save held off by the lock would say the file is busy and keep the editor open.
e2e_wait_gone "Предметная область для подготовки урока" 10 || exit 1
e2e_on_screen "занят" && e2e_fail "the save waited for the student's lock"
e2e_keys M-x
e2e_wait_for "[exit 0]" 20 || exit 1
e2e_stop

# ---- what the save left ----
for file in urok.spr urok.txt; do
    [ "$(stat -c '%a %G' "$WORK/$file")" = "664 $GROUP" ] ||
        e2e_fail "$file is $(stat -c '%a %G' "$WORK/$file") after the teacher's save"
done
[ "$(stat -c '%a %G' "$WORK/klio.lck")" = "660 $GROUP" ] ||
    e2e_fail "klio.lck is $(stat -c '%a %G' "$WORK/klio.lck")"
as_user "$STUDENT" 022 sh -c 'exec 3<"$1"' - "$WORK/klio.lck" 2>/dev/null &&
    e2e_fail "the student can open the writers' lock file"
as_user "$STUDENT" 022 "$USER_PY" - "$WORK" <<'PY' || e2e_fail "the student cannot read the saved lesson"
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
    if "Рассеивающая линза" in lines:
        sys.exit(0)
sys.exit(1)
PY
echo "kliodos two users e2e: ok"
