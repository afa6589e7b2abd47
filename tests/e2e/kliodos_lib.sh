# Shared helpers for end-to-end tests of kliodos in a real terminal (tmux).
# Source it, then: e2e_start KLIODOS DIR; e2e_keys ...; e2e_wait_for TEXT; e2e_screen; e2e_stop.
# Exit code 77 means "skipped" (CTest SKIP_RETURN_CODE).

source "$(dirname "${BASH_SOURCE[0]}")/require_tools.sh"
require_tools tmux
source "$(dirname "${BASH_SOURCE[0]}")/e2e_poll.sh"

E2E_SESSION="klio-e2e-$$-$RANDOM"
E2E_SOCKET="klio-e2e-$$"
export TERM=${TERM:-xterm-256color}
[ "$TERM" = dumb ] && export TERM=xterm-256color
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# A private config folder: the developer password is the default unless a test changes it.
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME_E2E:-$(mktemp -d)}

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

# e2e_start PROGRAM WORKDIR [ARGS...]: runs PROGRAM in WORKDIR in an 80x25 terminal.
e2e_start() {
    local program dir=$2
    program=$(realpath "$1")
    shift 2
    e2e_tmux -f /dev/null new-session -d -s "$E2E_SESSION" -x 80 -y 25 \
        "cd '$dir' && '$program' $*; echo \"[exit \$?]\"; sleep 30"
    e2e_tmux set-option -t "$E2E_SESSION" status off >/dev/null
    e2e_tmux resize-window -t "$E2E_SESSION" -x 80 -y 25 2>/dev/null || true
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }
# Types literal text (UTF-8 is fine).
e2e_type() { e2e_tmux send-keys -t "$E2E_SESSION" -l "$1"; }
e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_SESSION"; }

e2e_on_screen() { e2e_screen | grep -qF -- "$1"; }
# e2e_row Y: the screen's row Y (0 is the top row).
e2e_row() { e2e_screen | sed -n "$(($1 + 1))p"; }
e2e_not_on_screen() { ! e2e_on_screen "$1"; }

# e2e_wait_for TEXT [SECONDS]: waits until TEXT is on the screen; fails with the screen shown.
e2e_wait_for() {
    e2e_until "${2:-10}" e2e_on_screen "$1" && return 0
    echo "timed out waiting for: $1" >&2
    e2e_screen >&2
    return 1
}

# e2e_wait_gone TEXT [SECONDS]
e2e_wait_gone() {
    e2e_until "${2:-10}" e2e_not_on_screen "$1" && return 0
    echo "still on screen: $1" >&2
    e2e_screen >&2
    return 1
}

# e2e_send_bytes BYTES...: writes raw bytes (given like printf's \x escapes) to the program's
# terminal in one write, as a terminal sends a key's or a mouse report's sequence.
e2e_send_bytes() {
    local hex
    hex=$(printf "$*" | od -An -v -tx1)
    # shellcheck disable=SC2086
    e2e_tmux send-keys -t "$E2E_SESSION" -H $hex
}

# e2e_tabs N, e2e_backtabs N: move the focus N controls on (back) in Tab order.
e2e_tabs() { local i; for ((i = 0; i < $1; i++)); do e2e_keys Tab; done; }
e2e_backtabs() { local i; for ((i = 0; i < $1; i++)); do e2e_keys BTab; done; }

# e2e_unlock: from a freshly started panel (focus on "Пароль"), Development mode with the default
# password; the focus then rests on the mode buttons.
e2e_unlock() {
    e2e_keys Tab
    e2e_type 529471
    e2e_keys Enter
    e2e_wait_for "Дoбавить" || exit 1
}

# Picks the demo knowledge base's first lesson, "Сложение и вычитание": each list takes the
# focus, Enter picks its row.
e2e_pick_demo_lesson() {
    e2e_keys M-e
    e2e_wait_for "Математика" || exit 1
    e2e_keys Enter
    e2e_keys M-t
    e2e_wait_for "Арифметика" || exit 1
    e2e_keys Enter
    e2e_keys M-o
    e2e_wait_for "Сложение и вычитание" || exit 1
    e2e_keys Enter
    lesson_picked() { e2e_screen | grep -q "Урoк .* Сложение и вычитание"; }
    e2e_until 10 lesson_picked || e2e_fail "the lesson was not picked"
}

e2e_stop() { e2e_tmux kill-server 2>/dev/null || true; }
trap e2e_stop EXIT

# e2e_built_kb BUILDER: sets WORK to a new directory holding the knowledge base BUILDER makes
# there; the directory goes at exit. Ends the script when the knowledge base cannot be made.
e2e_built_kb() {
    local builder
    builder=$(realpath "$1")
    WORK=$(mktemp -d)
    trap 'e2e_stop; rm -rf "$WORK"' EXIT
    (cd "$WORK" && "$builder") || { echo "could not prepare the knowledge base" >&2; exit 1; }
}

e2e_fail() {
    echo "FAIL: $*" >&2
    e2e_screen >&2
    exit 1
}
