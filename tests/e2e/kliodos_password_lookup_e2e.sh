#!/usr/bin/env bash
# The developer password is never looked for inside the knowledge base, which the program runs
# in and others may write to: a setting planted there as ".config/klio/password" unlocks nothing
# when HOME is unset or XDG_CONFIG_HOME is relative. The same file named by an absolute
# XDG_CONFIG_HOME does unlock, which shows that the plant itself is a working setting.
set -uo pipefail
KLIODOS=$1
base=$(mktemp -d)
here=$(dirname "$0")
export XDG_CONFIG_HOME_E2E=$base/.config
source "$here/kliodos_lib.sh"
trap 'e2e_stop; rm -rf "$base"' EXIT
planted="пароль"

out=$(printf '%s\n%s\n' "$planted" "$planted" | "$KLIODOS" --set-password 2>&1) ||
    e2e_fail "could not plant the setting: $out"
[ -f "$base/.config/klio/password" ] || e2e_fail "no planted setting"

# try_unlock: starts kliodos in the knowledge base, types the planted password and tells
# whether Development mode opened. Each run has a tmux server of its own, since a server just
# killed may still hold its socket.
attempt=0
try_unlock() {
    attempt=$((attempt + 1))
    E2E_SOCKET="klio-e2e-$$-$attempt"
    e2e_start "$KLIODOS" "$base"
    e2e_wait_for "Пульт управления разработкой" || exit 1
    e2e_keys Tab
    e2e_type "$planted"
    e2e_keys Enter
    e2e_wait_gone "******" || exit 1
    local unlocked=1
    e2e_until 1 e2e_on_screen "Дoбавить" && unlocked=0
    e2e_keys M-x
    e2e_wait_for "[exit 0]" || exit 1
    e2e_stop
    return $unlocked
}

try_unlock || e2e_fail "the planted setting, named absolutely, does not unlock"

export XDG_CONFIG_HOME=.config
unset HOME
try_unlock && e2e_fail "relative XDG_CONFIG_HOME, no HOME: the planted setting unlocks"

export HOME=.
try_unlock && e2e_fail "relative XDG_CONFIG_HOME and HOME: the planted setting unlocks"
echo "kliodos password lookup e2e: ok"
