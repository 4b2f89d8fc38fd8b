#!/usr/bin/env bash
# The game must play frame for frame as it did: a run of the built data with seed -1 and the keys
# in golden/keys.txt (every key the game binds) must give golden/trace.jsonl byte for byte.
#
#   golden_trace.sh [--update] SIM DATA
#
# SIM is the qav9j-sim program, DATA the build's data folder (e.g. build/bin/qav9j-sim build/data).
# --update rewrites golden/trace.jsonl from this run: only for a deliberate change of the game's
# behaviour or of its data, and the new trace is reviewed like code.
set -euo pipefail
update=0
if [ "${1-}" = "--update" ]; then
  update=1
  shift
fi
[ "$#" -eq 2 ] || { echo "usage: $0 [--update] SIM DATA" >&2; exit 2; }
sim="$1"
data="$2"
golden="$(cd "$(dirname "$0")" && pwd)/golden"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rc=0
"$sim" --data "$data" --seed -1 --keys "$golden/keys.txt" --trace "$work/trace.jsonl" \
  >"$work/out" 2>"$work/err" || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "FAIL: qav9j-sim exited with $rc" >&2
  cat "$work/err" >&2
  exit 1
fi

if [ "$update" -eq 1 ]; then
  cp "$work/trace.jsonl" "$golden/trace.jsonl"
  echo "rewrote $golden/trace.jsonl ($(wc -l <"$work/trace.jsonl") frames)"
  exit 0
fi

if cmp -s "$golden/trace.jsonl" "$work/trace.jsonl"; then
  echo "golden trace: the same $(wc -l <"$work/trace.jsonl") frames"
  exit 0
fi
mapfile -t want <"$golden/trace.jsonl"
mapfile -t got <"$work/trace.jsonl"
count=$((${#want[@]} > ${#got[@]} ? ${#want[@]} : ${#got[@]}))
for ((i = 0; i < count; i++)); do
  if [ "${want[i]-<no line>}" != "${got[i]-<no line>}" ]; then
    echo "FAIL: the trace differs from golden/trace.jsonl first at line $((i + 1)):" >&2
    echo "  expected: ${want[i]-<no line>}" >&2
    echo "  got:      ${got[i]-<no line>}" >&2
    exit 1
  fi
done
echo "FAIL: the trace differs from golden/trace.jsonl in its line ends" >&2
exit 1
