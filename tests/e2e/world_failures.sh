#!/usr/bin/env bash
# The real QAV9J on broken data: each fault stops the game with its own exit code and a clear line.
set -uo pipefail
: "${QAV9J:?QAV9J must name the game program}"
: "${MAKE_TEST_DATA:?MAKE_TEST_DATA must name the test data writer}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export QAV9J_NO_MESSAGE_BOX="${QAV9J_NO_MESSAGE_BOX:-1}"

"$MAKE_TEST_DATA" "$work/good" || { echo "cannot make the test data" >&2; exit 1; }

# name | how the data is broken (run in the data folder) | exit code | what the output must show
#   stdout:TEXT         the last line of stdout is TEXT
#   stderr:CODE:NAME    stderr is one line naming the error number CODE and the file NAME
cases=(
  "missing_picture|rm dead1.pic|1|stdout:Program aborted: Can't find picture file: dead1.pic"
  "missing_landscape|rm nqav2.ln2|2|stderr:2:nqav2.ln2"
  "landscape_is_a_folder|rm nqav2.ln2 && mkdir nqav2.ln2|5|stderr:5:nqav2.ln2"
  "short_landscape|truncate -s 10000 nqav2.ln2|100|stderr:100:nqav2.ln2"
  "short_palette|truncate -s 700 qav.pal|100|stderr:100:qav.pal"
  "short_picture_record|truncate -s 8000 bomb32.pic|100|stderr:100:bomb32.pic"
  "short_building_picture|truncate -s 200 tank5.pic|100|stderr:100:tank5.pic"
)

passed=0
failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name break_it want_rc check <<<"$entry"
  dir="$work/$name"
  cp -r "$work/good" "$dir"
  (cd "$dir" && eval "$break_it")
  (cd "$dir" && printf '\n' | timeout 60 "$QAV9J" >"$work/$name.out" 2>"$work/$name.err")
  rc=$?
  problem=""
  if [ "$rc" != "$want_rc" ]; then
    problem="exit code $rc, expected $want_rc"
  else
    case "$check" in
      stdout:*)
        last="$(tail -n1 "$work/$name.out")"
        [ "$last" = "${check#stdout:}" ] || problem="last stdout line is \"$last\""
        ;;
      stderr:*)
        want="${check#stderr:}"
        code="${want%%:*}"
        file="${want#*:}"
        lines="$(wc -l <"$work/$name.err")"
        line="$(head -n1 "$work/$name.err")"
        if [ "$lines" != 1 ]; then
          problem="stderr has $lines lines"
        elif ! grep -Eq "(^|[^0-9])$code([^0-9]|\$)" <<<"$line"; then
          problem="stderr does not name error $code: $line"
        elif ! grep -Fq "$file" <<<"$line"; then
          problem="stderr does not name $file: $line"
        fi
        ;;
    esac
  fi
  if [ -z "$problem" ]; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: $problem"
    for f in out err; do
      echo "--- std$f:"
      cat "$work/$name.$f"
    done
    failed=$((failed + 1))
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
