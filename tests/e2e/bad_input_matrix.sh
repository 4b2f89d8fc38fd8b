#!/usr/bin/env bash
# Every file the game reads, and the converter's picture and destination, broken in each way a
# disk can break them. The real programs run once per row (the game headless through qav9j-sim,
# three frames) and each row has one expected end:
#   the game plays (exit 0); or stops with its abort line "Program aborted: Can't find picture
#   file: NAME" (exit 1); or stops with one numbered run-time error line that names the file and
#   the reason (exit code = the error number);
#   the converter converts; or fails with one line naming the file (exit 1), leaving an earlier
#   landscape as it was and nothing beside it.
set -uo pipefail
: "${QAV9J_SIM:?QAV9J_SIM must name the headless runner qav9j-sim}"
: "${DROMLAND2:?DROMLAND2 must name the dromland2 program}"
: "${MAKE_TEST_DATA:?MAKE_TEST_DATA must name the test data writer}"
e2e_dir="$(cd "$(dirname "$0")" && pwd)"

# Under /tmp with 755 folders, so that the unprivileged user below can reach the rows.
work="$(mktemp -d /tmp/qav_bad_input.XXXXXX)"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 755 "$work/rows"
die() {
  echo "FAIL: $*" >&2
  exit 1
}

# --- the files as the test data writer makes them

"$MAKE_TEST_DATA" "$work/good" || die "cannot make the test data"
"$MAKE_TEST_DATA" --land-row 250 "$work/below" || die "cannot make the test data"
chmod -R a+rX "$work/good" "$work/below"
# 64 pixels of 3 bytes fill a row exactly: a bitmap row has no padding, so cutting the last
# byte cuts a pixel.
bash "$e2e_dir/dromland2_picture.sh" "$work/land.bmp" 64 40 || die "cannot make the test picture"
chmod 644 "$work/land.bmp"
old_landscape="an earlier landscape"

source "$e2e_dir/broken_files.sh"

# --- who runs a row: "self", or "unpriv" for the rows whose point is a permission, which root
# would ignore. As root those run as nobody in folders nobody owns; otherwise as ourselves.
# Either way a row runs only when its permission really stops the user who runs it.
unpriv=()
owner=""
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  owner="$(id -u nobody):$(id -g nobody)"
  if command -v setpriv >/dev/null; then
    unpriv=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  elif command -v runuser >/dev/null; then
    unpriv=(runuser -u nobody --)
  fi
  # The programs may sit in folders nobody cannot enter.
  if [ ${#unpriv[@]} -gt 0 ]; then
    mkdir -m 755 "$work/bin"
    for var in QAV9J_SIM DROMLAND2; do
      if ! "${unpriv[@]}" test -x "${!var}"; then
        cp "${!var}" "$work/bin/" || die "cannot copy ${!var}"
        printf -v "$var" '%s' "$work/bin/$(basename "${!var}")"
      fi
    done
  fi
fi
as_user() { # WHO COMMAND...
  if [ "$1" = unpriv ] && [ ${#unpriv[@]} -gt 0 ]; then
    shift
    "${unpriv[@]}" "$@"
  else
    shift
    "$@"
  fi
}
# Hands the row's folder to the user who runs it; true when CHECK (a shell test run in the
# folder as that user) holds, that is when the permission really bites.
hand_over() { # WHO DIR CHECK
  if [ "$1" = unpriv ] && [ ${#unpriv[@]} -gt 0 ]; then chown -R "$owner" "$2"; fi
  [ -z "$3" ] || (cd "$2" && as_user "$1" bash -c "$3" </dev/null)
}
who_for() { # KIND FILE -> WHO CHECK
  case "$1" in
    unreadable) echo "unpriv|! test -r $2" ;;
    read-only) echo "unpriv|! test -w $2" ;;
    *) echo "self|" ;;
  esac
}

passed=0
failed=0
skipped=0
# Books one row: its name, its expected outcome, the problem found ("" when none) and the
# start of the names of its output files.
report() {
  local name="$1" want="$2" problem="$3" logs="${4:-$work/rows/${1//\//_}}"
  if [ -z "$problem" ]; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: expected $want; $problem"
    local f
    for f in "$logs".out* "$logs".err*; do
      [ -s "$f" ] && { echo "--- ${f##*/}:"; head -n 20 "$f"; }
    done
    failed=$((failed + 1))
  fi
}

# --- the game

# Colours on the screen: from the palette file, and without one.
shots_dir="$work/shots"
mkdir -m 755 "$shots_dir"
cp -r "$work/good" "$shots_dir/file"
cp -r "$work/good" "$shots_dir/none"
rm "$shots_dir/none/qav.pal"
for which in file none; do
  "$QAV9J_SIM" --data "$shots_dir/$which" --seed -1 --frames 3 \
    --screenshot "$work/shot-$which.png" >/dev/null 2>&1 || die "the reference run \"$which\" failed"
done
cmp -s "$work/shot-file.png" "$work/shot-none.png" &&
  die "the screen looks the same with and without the palette file: the colour checks tell nothing"

# Outcomes of the game:
#   plays      exit 0, nothing on stderr, no abort line
#   pal-file   plays, with the colours of the palette file
#   pal-none   plays, with the colours the game sets when it has no palette file
#   bops=N     plays, having beeped N times
#   abort      exit 1, the last line on stdout is the abort line naming the row's file
#   error:N    exit N, stderr is one line with the number N, the file's name and the reason
reason_of() {
  case "$1" in
    2) echo 'not found' ;;
    3) echo 'path not found' ;;
    5) echo 'denied' ;;
    100) echo 'past the end|end of (the )?file' ;;
    203) echo 'heap|memory' ;;
    *) echo '.' ;;
  esac
}
check_game() { # OUTCOME FILE DIR RC OUT ERR -> prints the problem
  local want="$1" file="$2" dir="$3" rc="$4" out="$5" err="$6"
  local saw
  saw="exit $rc, stdout ends \"$(tail -n1 "$out")\", stderr \"$(head -n1 "$err")\""
  case "$want" in
    plays | pal-* | bops=*)
      if [ "$rc" != 0 ] || [ -s "$err" ] || grep -q 'Program aborted' "$out"; then
        echo "$saw"
        return
      fi
      case "$want" in
        pal-*)
          cmp -s "$dir/shot.png" "$work/shot-${want#pal-}.png" ||
            echo "plays, but its colours are not those of the reference \"${want#pal-}\""
          ;;
        bops=*)
          local bops
          bops="$(tail -n1 "$dir/trace.jsonl" | grep -o '"bops":[0-9]*' | cut -d: -f2)"
          [ "$bops" = "${want#bops=}" ] || echo "plays, but beeped ${bops:-?} times"
          ;;
      esac
      ;;
    abort)
      if [ "$rc" != 1 ] || [ -s "$err" ] ||
        [ "$(tail -n1 "$out")" != "Program aborted: Can't find picture file: $file" ]; then
        echo "$saw"
      fi
      ;;
    error:*)
      local code="${want#error:}" line
      line="$(head -n1 "$err")"
      if [ "$rc" != "$code" ] || [ "$(wc -l <"$err")" != 1 ] || grep -q 'Program aborted' "$out"; then
        echo "$saw"
      elif ! grep -Eq "(^|[^0-9])$code([^0-9]|\$)" <<<"$line"; then
        echo "the error line does not give the number $code: $line"
      elif ! grep -Fq "$file" <<<"$line"; then
        echo "the error line does not name $file: $line"
      elif ! grep -Eiq "$(reason_of "$code")" <<<"$line"; then
        echo "the error line does not give the reason: $line"
      fi
      ;;
    *) echo "unknown outcome $want" ;;
  esac
}

# One row of the game: game_row NAME FILE OUTCOME WHO CHECK SETUP (a command for the folder).
game_row() {
  local name="$1" file="$2" want="$3" who="$4" check="$5" setup="$6"
  local dir="$work/rows/${name//\//_}"
  cp -r "$work/good" "$dir"
  (cd "$dir" && eval "$setup") || {
    report "$name" "$want" "the row could not be set up"
    return
  }
  if ! hand_over "$who" "$dir" "$check"; then
    echo "SKIP $name: the user who runs it can still use $file (mode $(stat -c %a "$dir/$file"))"
    skipped=$((skipped + 1))
    return
  fi
  local extra=()
  case "$want" in
    pal-*) extra=(--screenshot "$dir/shot.png") ;;
    bops=*) extra=(--trace "$dir/trace.jsonl") ;;
  esac
  local rc=0
  as_user "$who" timeout 30 "$QAV9J_SIM" --data "$dir" --seed -1 --frames 3 \
    ${extra[@]+"${extra[@]}"} </dev/null >"$dir.out" 2>"$dir.err" || rc=$?
  report "$name" "$want" "$(check_game "$want" "$file" "$dir" "$rc" "$dir.out" "$dir.err")"
  [ "$file" = nqav2.ln2 ] && land_row "$name" "$want" "$who" "$check" "$setup"
  return 0
}

# The same broken landscape given with --land, as "my world.ln2" beside a good nqav2.ln2: the
# same outcome, the messages naming the file as given.
land_row() { # NAME OUTCOME WHO CHECK SETUP
  local name="$1 (through --land)" want="$2" who="$3" check="$4" setup="$5"
  local dir="$work/rows/${1//\//_}.land"
  cp -r "$work/good" "$dir"
  (cd "$dir" && eval "$setup") || {
    report "$name" "$want" "the row could not be set up"
    return
  }
  if [ -e "$dir/nqav2.ln2" ] || [ -L "$dir/nqav2.ln2" ]; then mv "$dir/nqav2.ln2" "$dir/my world.ln2"; fi
  cp "$work/good/nqav2.ln2" "$dir/nqav2.ln2"
  hand_over "$who" "$dir" "${check//nqav2.ln2/\"my world.ln2\"}" || return 0
  local extra=()
  case "$want" in
    bops=*) extra=(--trace "$dir/trace.jsonl") ;;
  esac
  local rc=0
  as_user "$who" timeout 30 "$QAV9J_SIM" --data "$dir" --land "$dir/my world.ln2" --seed -1 \
    --frames 3 ${extra[@]+"${extra[@]}"} </dev/null >"$dir.out" 2>"$dir.err" || rc=$?
  report "$name" "$want" "$(check_game "$want" "$dir/my world.ln2" "$dir" "$rc" "$dir.out" "$dir.err")" "$dir"
}

# --- the converter: dromland2 SOURCE DEST, run in the row's folder

conv_out="$(printf 'Height: 40 Width: 64\nAll done!')"
"$DROMLAND2" "$work/land.bmp" "$work/ref.ln2" >/dev/null || die "the reference conversion failed"
if [ "$(stat -c %s "$work/ref.ln2")" -ne $((16 + 8 * 64)) ] ||
  [ "$(od -An -tu4 -N8 "$work/ref.ln2" | tr -s ' ')" != " 64 40" ]; then
  die "the reference conversion is not a 64-column landscape"
fi

# What is at PATH: "absent", "folder", "device", or the file's bytes in hex.
state_of() {
  if [ -d "$1" ]; then
    echo folder
  elif [ -c "$1" ] || [ -b "$1" ] || [ -p "$1" ]; then
    echo device
  elif [ -e "$1" ]; then
    od -An -tx1 -v "$1" | tr -d ' \n'
  else
    echo absent
  fi
}
listing() { (cd "$1" && find . -mindepth 1 | sort); }

# Outcomes of the converter:
#   converts    exit 0, the size line and "All done!" (on stderr only the size warnings), the
#               destination is the whole landscape, nothing else appears beside it
#   fails:src   exit 1, one line on stderr naming the source, nothing on stdout
#   fails:dest  exit 1, one line on stderr naming the destination, no "All done!"
#   and on a failure the destination and the folder are exactly as they were.
# One run: conv_run NAME OUTCOME WHO DIR SOURCE DEST [TAG]; TAG tells the runs of a row apart.
conv_run() {
  local name="$1" want="$2" who="$3" dir="$4" src="$5" dest="$6" tag="${7:+.$7}"
  local before after lines_before lines_after rc=0 problem=""
  before="$(cd "$dir" && state_of "$dest")"
  lines_before="$(listing "$dir")"
  (cd "$dir" && as_user "$who" timeout 30 env -u DISPLAY "$DROMLAND2" "$src" "$dest") \
    </dev/null >"$dir.out$tag" 2>"$dir.err$tag" || rc=$?
  after="$(cd "$dir" && state_of "$dest")"
  lines_after="$(listing "$dir")"
  local out="$dir.out$tag" err="$dir.err$tag"
  local saw
  saw="exit $rc, stdout \"$(tr '\n' ' ' <"$out")\", stderr \"$(head -n1 "$err")\""
  case "$want" in
    converts)
      # The test picture is smaller than the world, which is worth its warnings and no more.
      if [ "$rc" != 0 ] || grep -qv '^dromland2: warning: ' "$err" ||
        [ "$(cat "$out")" != "$conv_out" ]; then
        problem="$saw"
      elif [ "$after" != "$(state_of "$work/ref.ln2")" ]; then
        problem="the destination is not the landscape of the picture"
      elif [ "$before" = absent ] &&
        [ "$lines_after" != "$(printf '%s\n' "$lines_before" "./$dest" | sed '/^$/d' | sort)" ]; then
        problem="the folder holds other new files: $lines_after"
      elif [ "$before" != absent ] && [ "$lines_after" != "$lines_before" ]; then
        problem="the folder holds other new files: $lines_after"
      fi
      ;;
    fails:*)
      local named="$src"
      [ "$want" = fails:dest ] && named="$dest"
      if [ "$rc" != 1 ] || [ "$(wc -l <"$err")" != 1 ] || grep -q 'All done!' "$out"; then
        problem="$saw"
      elif ! grep -Fq "$named" "$err"; then
        problem="the error line does not name $named: $(cat "$err")"
      elif [ "$want" = fails:src ] && [ -s "$out" ]; then
        problem="output on stdout before the picture was loaded: $(cat "$out")"
      elif [ "$before" != device ] && [ "$after" != "$before" ]; then
        problem="the destination $dest was changed (before: ${before:0:40}, after: ${after:0:40})"
      elif [ "$lines_after" != "$lines_before" ]; then
        problem="files were left in the folder: $lines_after"
      fi
      ;;
    *) problem="unknown outcome $want" ;;
  esac
  report "$name${tag:+ (onto $dest)}" "$want" "$problem" "$dir"
}

# A picture row: the broken picture, converted onto an earlier landscape and onto a new name.
conv_picture_row() { # NAME OUTCOME WHO CHECK SETUP
  local name="$1" want="$2" who="$3" check="$4" setup="$5"
  local dir="$work/rows/${name//\//_}"
  mkdir -m 755 "$dir"
  cp "$work/land.bmp" "$dir/land.bmp"
  printf '%s' "$old_landscape" >"$dir/keep.ln2"
  (cd "$dir" && eval "$setup") || {
    report "$name" "$want" "the row could not be set up"
    return
  }
  if ! hand_over "$who" "$dir" "$check"; then
    echo "SKIP $name: the user who runs it can still use land.bmp"
    skipped=$((skipped + 1))
    return
  fi
  conv_run "$name" "$want" "$who" "$dir" land.bmp keep.ln2 keep
  conv_run "$name" "$want" "$who" "$dir" land.bmp new.ln2 new
}

# --- the matrix of broken_files.sh: every file, broken in every way
while read -r file cuts outcomes; do
  case "$file" in '' | '#'*) continue ;; esac
  read -ra want <<<"$outcomes"
  [ ${#want[@]} -eq ${#kinds[@]} ] || die "the matrix line of $file has ${#want[@]} outcomes"
  for k in "${!kinds[@]}"; do
    kind="${kinds[$k]}"
    IFS='|' read -r who check <<<"$(who_for "$kind" "$file")"
    if [ "$kind" = cut ]; then
      IFS=, read -ra sizes <<<"$cuts"
    else
      sizes=("")
    fi
    for size in "${sizes[@]}"; do
      name="$file/$kind${size:+@$size}"
      setup="break_file $kind $file $size"
      if [ "$file" = land.bmp ]; then
        conv_picture_row "$name" "${want[$k]}" "$who" "$check" "$setup"
      else
        game_row "$name" "$file" "${want[$k]}" "$who" "$check" "$setup"
      fi
    done
  done
done <<<"$matrix"

# --- further rows of the game: name | file | setup in the folder | outcome
game_rows=(
  # Every column's land row is 250, below the world: one beep a column, and play goes on.
  "nqav2.ln2/below-the-world|nqav2.ln2|cp \"$work/below/nqav2.ln2\" .|bops=2599"
)
for row in "${game_rows[@]}"; do
  IFS='|' read -r name file setup want <<<"$row"
  game_row "$name" "$file" "$want" self "" "$setup"
done

# --- destinations that cannot be written: name | setup in the folder | destination | outcome |
# who | check (as that user, in the folder)
dest_rows=(
  "dest/folder|mkdir dest.ln2 && : >dest.ln2/inside|dest.ln2|fails:dest|self|"
  "dest/read-only-file|printf '%s' \"$old_landscape\" >dest.ln2 && chmod 444 dest.ln2|dest.ln2|fails:dest|unpriv|! test -w dest.ln2"
  "dest/read-only-folder|mkdir ro && chmod 555 ro|ro/dest.ln2|fails:dest|unpriv|! test -w ro"
  # The converter writes a new file beside the destination and renames it over the old one, so
  # that no half-written landscape is ever left: a read-only folder refuses that, even when the
  # old file itself could be written, and the old file stays.
  "dest/read-only-folder-existing|mkdir ro && printf '%s' \"$old_landscape\" >ro/dest.ln2 && chmod 666 ro/dest.ln2 && chmod 555 ro|ro/dest.ln2|fails:dest|unpriv|! test -w ro && test -w ro/dest.ln2"
)
# A disk that is full: every write fails.
[ -c /dev/full ] && dest_rows+=("dest/disk-full||/dev/full|fails:dest|self|")
for row in "${dest_rows[@]}"; do
  IFS='|' read -r name setup dest want who check <<<"$row"
  dir="$work/rows/${name//\//_}"
  mkdir -m 755 "$dir"
  cp "$work/land.bmp" "$dir/land.bmp"
  if ! (cd "$dir" && eval "${setup:-:}"); then
    report "$name" "$want" "the row could not be set up"
    continue
  fi
  if ! hand_over "$who" "$dir" "$check"; then
    echo "SKIP $name: the user who runs it can still write there"
    skipped=$((skipped + 1))
    continue
  fi
  conv_run "$name" "$want" "$who" "$dir" land.bmp "$dest"
done

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
