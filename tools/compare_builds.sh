#!/usr/bin/env bash
# The world and every frame must come out byte for byte the same from differently compiled
# builds: run the headless runner of two builds on the same data and compare what they saw.
set -euo pipefail
a="$1"; b="$2"   # two build folders
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '5 0x48\n9 0xC8\n12 0x39\n14 0xB9\n' > "$work/keys"
for build in "$a" "$b"; do
  name="$(basename "$build")"
  "$build/bin/qav9j-sim" --data "$a/data" --seed -1 --frames 20 --keys "$work/keys" \
    --trace "$work/$name.trace" --dump-world "$work/$name.world" >/dev/null
done
na="$(basename "$a")"; nb="$(basename "$b")"
fails=0
for kind in trace world; do
  if cmp -s "$work/$na.$kind" "$work/$nb.$kind"; then
    echo "same $kind from $na and $nb"
  else
    echo "DIFFERENT $kind from $na and $nb" >&2
    fails=$((fails + 1))
  fi
done
[ "$fails" -eq 0 ] && echo "both builds agree"
[ "$fails" -eq 0 ]
