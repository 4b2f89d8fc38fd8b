#!/usr/bin/env bash
# The pictures of the worlds of our own, as the build painted them, convert with dromland2 as a
# painter would convert them: without a warning, into the landscape files the build made.
#   worlds_convert.sh DROMLAND2 DATA_DIR WORLD...
set -euo pipefail
dromland2="$1" data="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for world in "$@"; do
  cp "$data/$world.bmp" "$work/"
  if ! (cd "$work" && "$dromland2" "$world.bmp" "$world.ln2" >out 2>err); then
    echo "FAIL: dromland2 could not convert $world.bmp: $(cat "$work/err")" >&2
    exit 1
  fi
  if [ -s "$work/err" ]; then
    echo "FAIL: dromland2 warned about $world.bmp: $(cat "$work/err")" >&2
    exit 1
  fi
  if ! cmp "$work/$world.ln2" "$data/$world.ln2"; then
    echo "FAIL: $world.bmp converts to another $world.ln2 than the build's" >&2
    exit 1
  fi
  echo "ok   $world.bmp -> $world.ln2: $(tr '\n' ' ' <"$work/out")"
done
