#!/usr/bin/env bash
# dromland2 shares only the landscape file's records (and the world's size and the rule for the
# columns the game reads, and where the game puts the aircraft and the buildings, stated beside
# them) with the game: nothing else of the game (its
# renderer, heap, beep, frame loop) may be linked into it. The game itself must show those
# names, so that a renamed function cannot make this check pass by accident. Of the libraries
# the programs share (lib/, namespace qavlib) it may hold two: the file writer every program
# writes its files through, and where a program finds the game's data, and the programs' exit
# codes; its qavlib names must all be names those define. Of lib/ it may also hold the PNG
# writer, whose names are in the game's namespace: those it defines are allowed.
#   dromland2_symbols.sh DROMLAND2 QAV9J OUTPUT_FILE_LIB DATA_FOLDER_LIB PNG_LIB
set -euo pipefail
dromland2="$1"
game="$2"
shared_libs=("$3" "$4")
png_lib="$5"

# Functions of the game that a converter has no business with.
game_only=(VStripLine RenderLandScape LoadLandscape MakeStars Heap::Alloc Bop Exec ShowImageRLE)
forbidden="qav::($(IFS='|'; echo "${game_only[*]}"))\\("
# The landscape file's records are all that may come from the game's namespace.
# (An unoptimised build keeps the world's size as constants of their own.)
records='qav::(tLandFileHeader::|tLandFileElement::|MakeLandFileHeader\(|ColumnsRead\(|WORLD(WIDTH|HEIGHT)$|k(StartColumn|BuildingColumns)$|\(anonymous namespace\)::(Get|Put)LE32\()'

symbols() { nm -C --defined-only "$1" | cut -d' ' -f3-; }

fail=0
in_game="$(symbols "$game")"
for name in "${game_only[@]}"; do
  grep -q "qav::$name(" <<<"$in_game" || { echo "FAIL: the game has no function qav::$name"; fail=1; }
done

in_tool="$(symbols "$dromland2")"
# The PNG writer's own names, as its library defines them.
in_tool_own="$(grep -vxFf <(symbols "$png_lib") <<<"$in_tool" || true)"
if grep -E "$forbidden" <<<"$in_tool"; then
  echo "FAIL: dromland2 holds the game functions above"
  fail=1
fi
# Containers of the records (std::vector<qav::tLandFileElement>) are the records too.
others="$(grep -E '(^|[^A-Za-z_:])qav::' <<<"$in_tool_own" | grep -Ev "^$records" |
  sed -E 's/qav::tLandFile(Header|Element)([^:]|$)/\2/g' | grep -E '(^|[^A-Za-z_:])qav::' || true)"
if [ -n "$others" ]; then
  echo "FAIL: dromland2 holds more of the game than the landscape file's records:"
  echo "$others"
  fail=1
fi

# The writer must be there (the converter writes through it), and nothing of lib/ but the two.
# A name is lib/'s when qavlib shows before its parameters (dromland2's own functions may take
# qavlib's types); it is told by what it belongs to, a class or a function of qavlib, as the
# members a header defines are made where they are used.
qavlib_names() {
  sed -E 's/\(anonymous namespace\)/{anonymous}/g; s/\(.*//' | grep -oE 'qavlib::[A-Za-z0-9_{}]+' |
    sort -u
}
# The programs' exit codes (lib/exit_codes.h, constants only) may show too, in a build that keeps
# its constants as symbols.
allowed="$( (for lib in "${shared_libs[@]}"; do symbols "$lib"; done | qavlib_names
  sed -nE 's/^constexpr int (kExit[A-Za-z]+) .*/qavlib::\1/p' "$(dirname "$0")/../../lib/exit_codes.h") |
  sort -u)"
grep -q 'qavlib::OutputFile::Commit()' <<<"$in_tool" ||
  { echo "FAIL: dromland2 does not write through qavlib::OutputFile"; fail=1; }
foreign="$(qavlib_names <<<"$in_tool" | comm -23 - <(echo "$allowed") || true)"
if [ -n "$foreign" ]; then
  echo "FAIL: dromland2 holds names of qavlib that neither shared library it may use defines:"
  echo "$foreign"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "dromland2 links only the landscape file's records of the game, and of lib/ the file writer, the data folder, the exit codes and the PNG writer"
exit "$fail"
