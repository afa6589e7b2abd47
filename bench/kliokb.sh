#!/bin/bash
# kliokb on a full knowledge base (8 x 15 x 15 lessons, 27 000 tests), each command beside its
# reference in the same run: check and export beside `cat` of the base's files, import into an
# empty directory beside klio_write_reference (the same files written with one fdatasync each
# and one fsync of the directory). One warm-up run each, then figure and reference alternate;
# the best of each is kept. Prints figure, reference and their ratio, and export's peak RSS.
#   bash bench/kliokb.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-9}
kliokb=$build/kliokb/kliokb
reference=$build/bench/klio_write_reference
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$build/bench/klio_make_full_kb" "$dir/kb"
files=(predmets.txt jurnal.txt urok.spr urok.txt test.spr test.txt)
bytes=$(cd "$dir/kb" && cat "${files[@]}" | wc -c)
"$kliokb" export "$dir/kb" -o "$dir/base.txt" || [[ $? -eq 1 ]]

# The wall time of one run of a command in microseconds; its output is dropped.
run_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# pair NAME FIGURE_FUNCTION REFERENCE_FUNCTION: alternates the two, prints the best of each.
pair() {
    local name=$1 figure=$2 ref=$3 best_f= best_r= f r
    "$figure" >/dev/null
    "$ref" >/dev/null
    for ((i = 0; i < runs; i++)); do
        f=$(run_us "$figure")
        r=$(run_us "$ref")
        [[ -z $best_f || $f -lt $best_f ]] && best_f=$f
        [[ -z $best_r || $r -lt $best_r ]] && best_r=$r
    done
    awk -v n="$name" -v f="$best_f" -v r="$best_r" \
        'BEGIN { printf "  %-34s %9.1f ms  reference %8.1f ms  ratio %6.2f\n", n, f / 1000, r / 1000, f / r }'
}

cat_files() { (cd "$dir/kb" && cat "${files[@]}"); }
run_check() { "$kliokb" check "$dir/kb" || [[ $? -eq 1 ]]; }
run_export() { "$kliokb" export "$dir/kb" || [[ $? -eq 1 ]]; }
fresh() { rm -rf "$dir/$1" && mkdir "$dir/$1"; }
run_import() { fresh into && "$kliokb" import "$dir/base.txt" "$dir/into"; }
write_reference() { fresh ref && "$reference" "$dir/kb" "$dir/ref"; }

echo "kliokb on a full knowledge base: $bytes bytes in ${#files[@]} files," \
    "transfer file $(wc -c <"$dir/base.txt") bytes (best of $runs, alternated)"
pair "check / cat of the files" run_check cat_files
pair "export / cat of the files" run_export cat_files
pair "import into an empty directory / write" run_import write_reference
rss_kb=$( { /usr/bin/time -f %M "$kliokb" export "$dir/kb" >/dev/null; } 2>&1 | tail -1)
lesson_max=$(awk 'BEGIN { m = 0 } /^### Урок: / { if (n > m) m = n; n = 0 } { n += length($0) + 1 } END { if (n > m) m = n; print m }' "$dir/base.txt")
echo "  export peak RSS: $((rss_kb / 1024)) MB (largest lesson in the file: $lesson_max bytes)"
rss_file_kb=$( { /usr/bin/time -f %M "$kliokb" export "$dir/kb" -o "$dir/again.txt"; } 2>&1 | tail -1)
echo "  export -o peak RSS: $((rss_file_kb / 1024)) MB"
