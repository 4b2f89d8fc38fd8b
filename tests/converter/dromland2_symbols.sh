#!/usr/bin/env bash
# dromland2 shares only the landscape file's records with the game: nothing else of the game
# (its renderer, heap, beep, frame loop) may be linked into it. The game itself must show those
# names, so that a renamed function cannot make this check pass by accident.
#   dromland2_symbols.sh DROMLAND2 QAV9J
set -euo pipefail
dromland2="$1"
game="$2"

# Functions of the game that a converter has no business with.
game_only=(VStripLine RenderLandScape LoadLandscape MakeStars Heap::Alloc Bop Exec ShowImageRLE)
forbidden="qav::($(IFS='|'; echo "${game_only[*]}"))\\("
# The landscape file's records are all that may come from the game's namespace.
records='qav::(tLandFileHeader::|tLandFileElement::|MakeLandFileHeader\(|\(anonymous namespace\)::(Get|Put)LE32\()'

symbols() { nm -C --defined-only "$1" | cut -d' ' -f3-; }

fail=0
in_game="$(symbols "$game")"
for name in "${game_only[@]}"; do
  grep -q "qav::$name(" <<<"$in_game" || { echo "FAIL: the game has no function qav::$name"; fail=1; }
done

in_tool="$(symbols "$dromland2")"
if grep -E "$forbidden" <<<"$in_tool"; then
  echo "FAIL: dromland2 holds the game functions above"
  fail=1
fi
# Containers of the records (std::vector<qav::tLandFileElement>) are the records too.
others="$(grep -E '(^|[^A-Za-z_:])qav::' <<<"$in_tool" | grep -Ev "^$records" |
  sed -E 's/qav::tLandFile(Header|Element)([^:]|$)/\2/g' | grep -E '(^|[^A-Za-z_:])qav::' || true)"
if [ -n "$others" ]; then
  echo "FAIL: dromland2 holds more of the game than the landscape file's records:"
  echo "$others"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "dromland2 links only the landscape file's records of the game"
exit "$fail"
