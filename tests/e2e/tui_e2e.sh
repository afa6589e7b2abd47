#!/usr/bin/env bash
# End to end: the framework's demo program in a real terminal. tmux gives it a pseudo-terminal
# of 80x25; the test types keys and reads the pane back.
# Usage: tui_e2e.sh <path to tui_demo>
set -euo pipefail

demo=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/require_tools.sh"
require_tools tmux

work=$(mktemp -d)
sock="$work/tmux.sock"
session="tui_e2e_$$"
cleanup() {
  tmux -S "$sock" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  tmux -S "$sock" capture-pane -p -t "$session" >&2 || true
  exit 1
}

tm() { tmux -S "$sock" "$@"; }

source "$(dirname "$0")/e2e_poll.sh"
on_screen() { tm capture-pane -p -t "$session" | grep -qF -- "$1"; }
not_on_screen() { ! on_screen "$1"; }
# Waits until the pane shows the text (fixed string), up to 10 seconds.
wait_for() { e2e_until 10 on_screen "$1" || fail "the screen never showed: $1"; }
wait_gone() { e2e_until 10 not_on_screen "$1" || fail "still on the screen: $1"; }

cd "$work"
# The program runs under a shell that reports its exit and the terminal modes afterwards.
cat > run.sh <<SH
#!/usr/bin/env bash
"$demo"
echo "EXIT=\$?"
stty -a | tr ' ' '\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' '
echo
echo DONE
read -r _
"$demo"
echo "EXIT2=\$?"
stty -a | tr ' ' '\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' '
echo
echo DONE2
sleep 60
SH
chmod +x run.sh

env -i HOME="$work" PATH="$PATH" TERM=xterm-256color \
  tmux -S "$sock" -f /dev/null new-session -d -s "$session" -x 80 -y 25 "TERM=xterm-256color ./run.sh"

wait_for "Демонстрация"
wait_for "Alt-X Exit"
wait_for "Тики:"

# Typing goes into the focused input line.
tm send-keys -t "$session" -l "Мир"
wait_for "Мир"

# The button's hot key (Alt+П is on the G key of the Russian layout; Alt-G sends the same code).
tm send-keys -t "$session" M-g
wait_for "Привет, Мир!"

# Esc does nothing in a message box: it stays, and swallows the "!" typed after it; Enter presses
# its button. Had Esc closed it, the "!" would reach the name line and Enter greet again.
tm send-keys -t "$session" Escape
tm send-keys -t "$session" -l "!"
tm send-keys -t "$session" Enter
tm send-keys -t "$session" -l "?"
wait_for "Мир?"
wait_gone "Привет, Мир"

# Alt-X ends the program and the terminal is itself again.
tm send-keys -t "$session" M-x
wait_for "DONE"
screen=$(tm capture-pane -p -t "$session")
grep -qF "EXIT=0" <<<"$screen" || fail "the program did not exit cleanly"
grep -qE '(^| )icanon( |$)' <<<"$screen" || fail "canonical mode not restored"
grep -qE '(^| )echo( |$)' <<<"$screen" || fail "echo not restored"
grep -qF "Демонстрация" <<<"$screen" && fail "the program's screen is still shown"

# A termination signal also restores the terminal, and the exit status tells of the signal.
tm send-keys -t "$session" Enter
wait_for "Тики:"
shell_pid=$(tm list-panes -t "$session" -F '#{pane_pid}')
demo_pid=$(pgrep -P "$shell_pid" | head -n1)
[ -n "$demo_pid" ] || fail "cannot find the second demo run"
kill -TERM "$demo_pid"
wait_for "DONE2"
screen=$(tm capture-pane -p -t "$session")
grep -qF "EXIT2=143" <<<"$screen" || fail "SIGTERM did not end the program with its status"
grep -qE '(^| )icanon( |$)' <<<"$screen" || fail "canonical mode not restored after SIGTERM"
echo "tui e2e: ok"
