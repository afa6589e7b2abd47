# Helpers for the control-panel e2e tests: moving the focus with Tab and reading fixed fields.
# Source after kliodos_lib.sh.

# The controls the Tab key reaches while the panel is unlocked, in Tab order.
PANEL_TAB_ORDER=(modes ok cancel lessonButton testButton subjectButton topicButton
    subjectLine topicLine lessonLine testLine groupLine groupButton studentLine studentButton
    reportButton addButton deleteButton renameButton list helpButton lockButton)
PANEL_FOCUS=modes  # where the focus lands when the panel is unlocked

panel_index() {
    local i
    for i in "${!PANEL_TAB_ORDER[@]}"; do
        [ "${PANEL_TAB_ORDER[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo "unknown control $1" >&2
    exit 1
}

# panel_go CONTROL: Tab until CONTROL has the focus.
panel_go() {
    local from to n i
    from=$(panel_index "$PANEL_FOCUS")
    to=$(panel_index "$1")
    n=$(((to - from + ${#PANEL_TAB_ORDER[@]}) % ${#PANEL_TAB_ORDER[@]}))
    for ((i = 0; i < n; i++)); do e2e_keys Tab; done
    PANEL_FOCUS=$1
}

# panel_press CONTROL: focus a button and press it with the space bar. A button that shows a
# list (the level buttons, and add, rename and delete, which show it again) gives it the focus.
panel_press() {
    panel_go "$1"
    e2e_keys Space
    case $1 in
        *Button) [ "$1" = reportButton ] || [ "$1" = helpButton ] || [ "$1" = lockButton ] ||
            PANEL_FOCUS=list ;;
    esac
}

# panel_list_key KEY: a list command's hot key; the list takes the focus.
panel_list_key() {
    e2e_keys "$1"
    PANEL_FOCUS=list
}

# field_is FILE OFFSET WIDTH UTF8-TEXT: the field holds TEXT in code page 866, zero padded.
field_is() {
    python3 - "$@" <<'PY'
import sys
path, offset, width, text = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
want = text.encode("cp866").ljust(width, b"\0")
with open(path, "rb") as f:
    f.seek(offset)
    got = f.read(width)
if got != want:
    print(f"{path}@{offset}: expected {want!r}, found {got!r}", file=sys.stderr)
    sys.exit(1)
PY
}

file_size() { stat -c %s "$1"; }
