#!/bin/bash
# kliokb check and export of a full knowledge base (8 × 15 × 15 lessons, 27 000 tests), each
# beside `cat` of the same files in the same run: the best of five runs, page cache warm.
#   bash bench/kliokb.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
kliokb=$build/kliokb/kliokb
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$build/bench/klio_make_full_kb" "$dir/kb"
files=(predmets.txt jurnal.txt urok.spr urok.txt test.spr test.txt)
bytes=$(cd "$dir/kb" && cat "${files[@]}" | wc -c)

# The best wall time of five runs of a command, in milliseconds.
best_ms() {
    local best=
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        local ms=$(((end - start) / 1000000))
        if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    done
    echo "$best"
}

run_check() { "$kliokb" check "$dir/kb" || [[ $? -eq 1 ]]; }
cat_files() { (cd "$dir/kb" && cat "${files[@]}"); }

cat_ms=$(best_ms cat_files)
check_ms=$(best_ms run_check)
export_ms=$(best_ms "$kliokb" export "$dir/kb")
export_bytes=$("$kliokb" export "$dir/kb" | wc -c)

echo "kliokb on a full knowledge base: $bytes bytes in ${#files[@]} files, export $export_bytes bytes"
printf '  %-16s %6s ms\n' "cat of the files" "$cat_ms" "kliokb check" "$check_ms" \
    "kliokb export" "$export_ms"
