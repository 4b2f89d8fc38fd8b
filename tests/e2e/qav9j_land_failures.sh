#!/usr/bin/env bash
# QAV9J --land loads its file as the game loads the data folder's nqav2.ln2: every way the
# bad-input matrix breaks the landscape, and land below the world, ends the same way through
# --land=FILE (a path from the player's folder) and --land=NAME (NAME.ln2 in the data folder) as
# in nqav2.ln2's place: the same exit code, the same output, the messages naming the file as the
# player named it. The data folder of the --land runs has no nqav2.ln2, so reading it would show.
# A game that plays is ended by the tests' fault hook in its third frame, the same end each way.
set -uo pipefail
: "${QAV9J:?QAV9J must name the game program}"
: "${MAKE_TEST_DATA:?MAKE_TEST_DATA must name the test data writer}"
e2e_dir="$(cd "$(dirname "$0")" && pwd)"
source "$e2e_dir/broken_files.sh"

# Under /tmp with 755 folders, so that the unprivileged user below can reach the rows.
work="$(mktemp -d /tmp/qav_land.XXXXXX)"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QAV9J_NO_MESSAGE_BOX=1
export QAV9J_FAULT=runtime:2 HOME="$work/home"
unset XDG_CONFIG_HOME
mkdir -p "$HOME"
chmod 777 "$HOME"
"$MAKE_TEST_DATA" "$work/good" >/dev/null || { echo "FAIL: cannot make the test data"; exit 1; }
chmod -R a+rX "$work/good"

# A file that cannot be read is one only for a user without root's rights: as root those rows
# run as nobody.
unpriv=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  unpriv=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  "${unpriv[@]}" test -x "$QAV9J" || unpriv=()
fi

# The exit code a matrix outcome gives here: the fault hook's 201 for a game that plays.
want_code() {
  case "$1" in
    plays) echo 201 ;;
    error:*) echo "${1#error:}" ;;
    *) echo "?" ;;
  esac
}

passed=0
failed=0
skipped=0
# One game: in DIR, as WHO, with ARGS; its output in OUT.{out,err,rc}.
play() { # WHO DIR OUT ARGS...
  local who="$1" dir="$2" out="$3"
  shift 3
  local as=()
  [ "$who" = unpriv ] && as=(${unpriv[@]+"${unpriv[@]}"})
  local rc=0
  (cd "$dir" && printf '\n' | timeout 60 ${as[@]+"${as[@]}"} "$QAV9J" "$@") \
    >"$out.out" 2>"$out.err" || rc=$?
  echo "$rc" >"$out.rc"
}

# One row: the landscape broken by SETUP (a command run on the file FILE in its folder), played
# three ways. WANT is the matrix's outcome.
row() { # NAME WANT WHO SETUP
  local name="$1" want="$2" who="$3" setup="$4"
  local dir="$work/rows/${name//\//_}"
  mkdir -p "$dir/painter"
  cp -r "$work/good" "$dir/plain"
  cp -r "$work/good" "$dir/data"
  rm "$dir/data/nqav2.ln2"
  cp "$work/good/nqav2.ln2" "$dir/painter/my world.ln2"
  cp "$work/good/nqav2.ln2" "$dir/data/painted.ln2"
  (cd "$dir/plain" && FILE=nqav2.ln2 && eval "$setup") &&
    (cd "$dir/painter" && FILE="my world.ln2" && eval "$setup") &&
    (cd "$dir/data" && FILE=painted.ln2 && eval "$setup") || {
    echo "FAIL $name: the row could not be set up"
    failed=$((failed + 1))
    return
  }
  if [ "$who" = unpriv ]; then
    if [ ${#unpriv[@]} -eq 0 ] && [ -r "$dir/plain/nqav2.ln2" ]; then
      echo "SKIP $name: the user who runs it can still read the file"
      skipped=$((skipped + 1))
      return
    fi
    [ ${#unpriv[@]} -gt 0 ] && chown -R "$(id -u nobody):$(id -g nobody)" "$dir"
  fi
  # Together: garbage beeps for a minute while it loads, a tenth of a second a column.
  play "$who" "$dir/plain" "$dir/plain-run" &
  play "$who" "$dir/painter" "$dir/file-run" --data=../data "--land=my world.ln2" &
  play "$who" "$dir/painter" "$dir/world-run" --data=../data --land=painted &
  wait

  local problem="" code
  code="$(cat "$dir/plain-run.rc")"
  [ "$code" = "$(want_code "$want")" ] || problem="nqav2.ln2 so broken gives exit $code, the matrix says $want"
  local way shown
  for way in "file:my world.ln2" "world:painted.ln2"; do
    shown="${way#*:}"
    local run="$dir/${way%%:*}-run"
    [ -n "$problem" ] && break
    if [ "$(cat "$run.rc")" != "$code" ]; then
      problem="--land ($shown) exits $(cat "$run.rc"), nqav2.ln2 in its place $code"
    elif ! cmp -s "$run.out" "$dir/plain-run.out"; then
      problem="--land ($shown) prints other lines than nqav2.ln2 in its place"
    elif grep -q nqav2.ln2 "$run.err"; then
      problem="--land ($shown) names nqav2.ln2: $(head -n1 "$run.err")"
    elif ! diff -q <(sed "s/$shown/nqav2.ln2/g" "$run.err") "$dir/plain-run.err" >/dev/null; then
      problem="--land ($shown) says \"$(head -n1 "$run.err")\", nqav2.ln2 in its place \"$(head -n1 "$dir/plain-run.err")\""
    elif grep -q nqav2.ln2 "$dir/plain-run.err" && ! grep -qF "\"$shown\"" "$run.err"; then
      problem="--land ($shown) does not name the file as given: $(head -n1 "$run.err")"
    fi
  done
  if [ -z "$problem" ]; then
    echo "ok   $name (exit $code)"
    passed=$((passed + 1))
  else
    echo "FAIL $name: $problem"
    local f
    for f in "$dir"/*-run.out "$dir"/*-run.err; do
      [ -s "$f" ] && { echo "--- ${f##*/}:"; head -n 8 "$f"; }
    done
    failed=$((failed + 1))
  fi
}

# The landscape's row of the matrix, each way of breaking it.
read -r _ cuts outcomes < <(grep '^nqav2.ln2 ' <<<"$matrix")
read -ra wants <<<"$outcomes"
[ ${#wants[@]} -eq ${#kinds[@]} ] || { echo "FAIL: the matrix has no whole landscape row"; exit 1; }
for k in "${!kinds[@]}"; do
  kind="${kinds[$k]}"
  who=self
  [ "$kind" = unreadable ] && who=unpriv
  sizes=("")
  [ "$kind" = cut ] && IFS=, read -ra sizes <<<"$cuts"
  for size in "${sizes[@]}"; do
    row "landscape/$kind${size:+@$size}" "${wants[$k]}" "$who" "break_file $kind \"\$FILE\" $size"
  done
done
# Five columns of land below the world: five beeps while loading, then play.
row "landscape/below-the-world" plays self \
  "python3 -c 'import sys; b = bytearray(open(sys.argv[1], \"rb\").read()); b[16:56:8] = bytes([250] * 5); open(sys.argv[1], \"wb\").write(b)' \"\$FILE\""

# A landscape larger than a recording holds plays, but is not recorded over: that is said before
# the game starts, and nothing is written.
big="$work/rows/big"
mkdir -p "$big"
cp "$work/good/nqav2.ln2" "$big/big.ln2"
head -c 1048576 /dev/zero >>"$big/big.ln2"
play self "$big" "$big/plays" --data="$work/good" --land=big.ln2
play self "$big" "$big/records" --data="$work/good" --land=big.ln2 --record=game.rec
if [ "$(cat "$big/plays.rc")" != 201 ]; then
  echo "FAIL landscape/larger-than-a-recording: it does not play (exit $(cat "$big/plays.rc"))"
  failed=$((failed + 1))
elif [ "$(cat "$big/records.rc")" != 1 ] || [ -e "$big/game.rec" ] || [ -s "$big/records.out" ] ||
  [ "$(cat "$big/records.err")" != "QAV9J: cannot record over the landscape big.ln2: it is $(stat -c %s "$big/big.ln2") bytes, more than the 1048576 a recording holds" ]; then
  echo "FAIL landscape/larger-than-a-recording: recorded over it: exit $(cat "$big/records.rc"), $(head -n1 "$big/records.err")"
  failed=$((failed + 1))
else
  echo "ok   landscape/larger-than-a-recording (plays; refused before play with --record)"
  passed=$((passed + 1))
fi

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
