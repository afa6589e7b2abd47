# The one way the end-to-end scripts wait: poll a condition until it holds or a deadline passes.
# Source it; then `e2e_until SECONDS COMMAND [ARGS...]`.

# Runs COMMAND every tenth of a second until it succeeds, for at most SECONDS. On timeout it runs
# once more with its messages shown and returns that status, so a caller can say what was wrong.
e2e_until() {
    local limit=$1 deadline
    shift
    deadline=$(($(date +%s%N) + limit * 1000000000))
    while (($(date +%s%N) < deadline)); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    "$@"
}
