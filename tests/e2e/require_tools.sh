# require_tools TOOL...: every tool an end-to-end test drives must be installed. Where one is
# missing the test is skipped (exit 77, CTest's SKIP_RETURN_CODE) on a developer's machine, and
# fails under CI=true, where scripts/setup has installed them all and a skip would hide a test
# that never ran.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        if [ "${CI:-}" = true ]; then
            echo "$tool is not installed, and under CI every test must run" >&2
            exit 1
        fi
        echo "$tool is not installed: skipping" >&2
        exit 77
    done
}
