#!/bin/bash
# `make install` puts kliokb beside the editions, and the installed program runs on its own.
#   installed_e2e.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/kliokb" || { echo "kliokb is not installed in $prefix/bin"; exit 1; }
test -x "$prefix/bin/kliodos" || { echo "kliodos is not installed in $prefix/bin"; exit 1; }
out=$("$prefix/bin/kliokb" check "$prefix/share/klio/demo")
echo "$out" | grep -q "^итог: " || { echo "unexpected check output: $out"; exit 1; }
