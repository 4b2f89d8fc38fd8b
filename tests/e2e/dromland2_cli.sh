#!/usr/bin/env bash
# The command line: help, usage errors, a conversion with its two lines, and failures
# with one line on stderr, a non-zero exit and no destination.
set -euo pipefail
: "${DROMLAND2:?DROMLAND2 must name the dromland2 program}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs dromland2 with the arguments; sets rc and leaves stdout and stderr in files.
run() {
  rc=0
  env -u DISPLAY "$DROMLAND2" "$@" >"$work/out" 2>"$work/err" || rc=$?
}

for opt in --help -h; do
  run "$opt"
  [ "$rc" -eq 0 ] || fail "$opt: exit code $rc"
  grep -q 'SOURCE.bmp DEST.ln2' "$work/out" || fail "$opt: no usage on stdout"
  [ -s "$work/err" ] && fail "$opt: output on stderr"
done

for args in "one" "a b c" "-h x y"; do
  # shellcheck disable=SC2086
  run $args
  [ "$rc" -eq 2 ] || fail "'$args': exit code $rc, not 2"
  grep -q '^Usage:' "$work/err" || fail "'$args': no usage on stderr"
  [ -s "$work/out" ] && fail "'$args': output on stdout"
done

bash "$(dirname "$0")/dromland2_picture.sh" "$work/world.bmp" 2599 200
run "$work/world.bmp" "$work/world.ln2"
[ "$rc" -eq 0 ] || fail "conversion: exit code $rc: $(cat "$work/err")"
[ "$(cat "$work/out")" = "$(printf 'Height: 200 Width: 2599\nAll done!')" ] || fail "conversion printed: $(cat "$work/out")"
[ -s "$work/err" ] && fail "conversion: output on stderr"
[ "$(stat -c %s "$work/world.ln2")" -eq 20808 ] || fail "world file is not 20808 bytes"
[ "$(od -An -tu4 -N8 "$work/world.ln2" | tr -s ' ')" = " 2599 200" ] || fail "world header"

# Failures: one line on stderr naming the file, exit code 1, destination untouched.
printf 'old' >"$work/keep.ln2"
printf 'text' >"$work/text.bmp"
head -c 1000 "$work/world.bmp" >"$work/cut.bmp"
check_failure() {  # source destination what-the-line-names
  run "$1" "$2"
  [ "$rc" -eq 1 ] || fail "$1 -> $2: exit code $rc"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$1 -> $2: not one line on stderr: $(cat "$work/err")"
  grep -qF "$3" "$work/err" || fail "$1 -> $2: the error does not name $3: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$1 -> $2: output on stdout"
  return 0
}
for src in "$work/none.bmp" "$work/text.bmp" "$work/cut.bmp"; do
  check_failure "$src" "$work/new.ln2" "$src"
  [ -e "$work/new.ln2" ] && fail "$src: a destination was made"
  check_failure "$src" "$work/keep.ln2" "$src"
  [ "$(cat "$work/keep.ln2")" = "old" ] || fail "$src: the earlier destination was changed"
done
check_failure "$work/world.bmp" "$work/no/such/folder.ln2" "$work/no/such/folder.ln2"
check_failure "$work/world.bmp" "$work/keep.ln2/x.ln2" "$work/keep.ln2/x.ln2"
[ "$(ls "$work" | grep -c '\.ln2\.')" -eq 0 ] || fail "unfinished files were left behind"

echo "e2e dromland2 command line: passed"
