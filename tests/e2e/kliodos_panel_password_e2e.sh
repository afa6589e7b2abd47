#!/usr/bin/env bash
# kliodos --set-password through the real program: the hash file, and the new password
# unlocking the panel while the old default no longer does.
set -uo pipefail
KLIODOS=$1
config=$(mktemp -d)
base=$(mktemp -d)
export XDG_CONFIG_HOME_E2E=$config
here=$(dirname "$0")
source "$here/kliodos_lib.sh"
trap 'e2e_stop; rm -rf "$config" "$base"' EXIT
file=$config/klio/password

fail() { echo "FAIL: $*" >&2; exit 1; }

# Refusals write nothing.
printf 'abcdef\nabcdeg\n' | "$KLIODOS" --set-password >/dev/null 2>&1 && fail "mismatch accepted"
printf 'abcde\nabcde\n' | "$KLIODOS" --set-password >/dev/null 2>&1 && fail "5 characters accepted"
[ ! -e "$file" ] || fail "a refused password was stored"

out=$(printf 'секрет\nсекрет\n' | "$KLIODOS" --set-password 2>&1) || fail "set-password: $out"
[ -f "$file" ] || fail "no setting written"
[ "$(stat -c %a "$file")" = 600 ] || fail "mode $(stat -c %a "$file")"
grep -q '^\$argon2id\$' "$file" || fail "not an Argon2id hash"
grep -qF "секрет" "$file" && fail "clear text in the setting"
grep -qF "$(printf 'секрет' | iconv -t CP866)" "$file" && fail "clear text (866) in the setting"
echo "$out" | grep -qF "секрет" && fail "the password was echoed"

e2e_start "$KLIODOS" "$base"
e2e_wait_for "Пульт управления разработкой" || exit 1
e2e_keys Tab
e2e_type "529471"  # the old default: refused, the line is emptied
e2e_keys Enter
e2e_wait_gone "******" || exit 1
# The refusal emptied the line in the same step that would have unlocked the panel.
e2e_screen | grep -qF "Дoбавить" && e2e_fail "the default password still unlocks"
e2e_type "секрет"
e2e_keys Enter
e2e_wait_for "Дoбавить" || exit 1
e2e_keys M-x
e2e_wait_for "[exit 0]" || exit 1
echo "kliodos password e2e: ok"
