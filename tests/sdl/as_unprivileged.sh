#!/usr/bin/env bash
# Runs one test of a GoogleTest program as an unprivileged user, so that a permission it checks
# is really enforced (root reads and writes everything), and fails unless it ran and passed.
#   as_unprivileged.sh PROGRAM FILTER
set -euo pipefail
program="$1"
filter="$2"
run=("$program" --gtest_filter="$filter")
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is missing" >&2; exit 1; }
  run=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups "${run[@]}")
fi
out="$(cd / && TMPDIR=/tmp "${run[@]}" 2>&1)" || { echo "$out"; exit 1; }
echo "$out"
grep -q '^\[  PASSED  \] 1 test' <<<"$out" || { echo "the test did not run" >&2; exit 1; }
