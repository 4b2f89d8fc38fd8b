#!/usr/bin/env bash
# dromland2.exe --fly under Wine starts the game beside it with CreateProcessW: every argument
# reaches it as given (spaces, quotes, backslashes, an empty one), its standard input is NUL at its
# end, the converted landscape is there while it plays and gone afterwards, and the game's exit
# code is dromland2's. A stand-in game (FAKE_GAME, built with the Windows programs) tells what it
# got. A game that cannot be started is said, with exit code 1.
#   fly.sh FAKE_GAME
set -euo pipefail
source "$(dirname "$0")/wine_lib.sh"
[ $# -eq 1 ] || fail "usage: $0 FAKE_GAME"
unpack
mkdir "$work/fly"
cp "$win/dromland2.exe" "$win/nland2.bmp" "$work/fly/"
cp "$1" "$work/fly/QAV9J.exe"
cd "$work/fly"
export FAKE_GAME_OUT="$work/got.txt"

rc=0
FAKE_GAME_EXIT=0 wine dromland2.exe --fly nland2.bmp -- -1 'two words' 'a"quote' 'back\slash\' \
  'ends in two\\' '' '\\server\share name\' >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" -eq 0 ] || fail "--fly: exit code $rc: $(cat "$work/err")"
[ "$(unix_lines "$work/out")" = "$(printf 'Height: 200 Width: 2599\nAll done!')" ] ||
  fail "--fly printed: $(cat "$work/out")"
[ -s "$work/err" ] && fail "--fly said on stderr: $(cat "$work/err")"
mapfile -t got < <(unix_lines "$work/got.txt")
here="$(winepath -w "$work/fly" 2>/dev/null)"
[ "${got[0]}" = "--data=$here" ] || fail "the data folder given: ${got[0]} (not $here)"
land="${got[1]#--land=}"
[[ "$land" == *'\dromland2-fly-'*.ln2 ]] || fail "the landscape given: ${got[1]}"
expected=(-- -1 'two words' 'a"quote' 'back\slash\' 'ends in two\\' '' '\\server\share name\'
          'land: 20808 bytes' 'stdin: a device, at its end')
[ "${#got[@]}" -eq $((2 + ${#expected[@]})) ] || fail "the game got: $(cat "$work/got.txt")"
for i in "${!expected[@]}"; do
  [ "${got[$((i + 2))]}" = "${expected[$i]}" ] ||
    fail "word $i: the game got [${got[$((i + 2))]}], not [${expected[$i]}]"
done
[ ! -e "$(winepath -u "$land" 2>/dev/null)" ] || fail "the landscape $land is left behind"
echo "--fly: every argument as given, standard input NUL, the landscape removed afterwards"

# The game's end is dromland2's, said when the game could not say it itself.
rc=0
FAKE_GAME_EXIT=66 wine dromland2.exe --fly nland2.bmp >/dev/null 2>"$work/err" || rc=$?
[ "$rc" -eq 66 ] || fail "a game ending with 66: --fly exited $rc"
grep -q 'could not enter its data folder (exit code 66)' "$work/err" || fail "66 said: $(cat "$work/err")"

rm QAV9J.exe
rc=0
wine dromland2.exe --fly nland2.bmp >/dev/null 2>"$work/err" || rc=$?
[ "$rc" -eq 1 ] || fail "no game: --fly exited $rc"
grep -q '^dromland2: Cannot start the game "QAV9J": ' "$work/err" || fail "no game said: $(cat "$work/err")"
echo "--fly: the game's exit code passed on, a game that cannot start said with exit code 1"
