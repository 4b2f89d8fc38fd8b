#!/usr/bin/env bash
# The message box of a fatal error, shown to a player without a terminal, ends with the program:
# SIGTERM or SIGINT while the box is up ends the program and the box (which SDL may show from a
# process of its own), and so does SIGKILL, which no handler sees.
set -euo pipefail
source "$(dirname "$0")/qav9j_lib.sh"
start_x
unset QAV9J_NO_MESSAGE_BOX
export SDL_AUDIODRIVER=dummy
"$MAKE_TEST_DATA" "$work/data" || fail "cannot make the test data"
rm "$work/data/tank5.pic"  # a fatal error at start-up: the game aborts naming it

# The box names itself in UTF-8 only, which xdotool's search does not read.
box_id() { xwininfo -root -children 2>/dev/null | awk '/ "QAV9J": / {print $1; exit}'; }
has_box() { [ -n "$(box_id)" ]; }
no_box() { [ -z "$(box_id)" ]; }
# The program and every process it started (a box SDL forked for itself).
family() { echo "$app_pid" $(pgrep -P "$app_pid" 2>/dev/null || true); }
all_gone() {
  local p
  for p in $family_pids; do kill -0 "$p" 2>/dev/null && return 1; done
  return 0
}

for sig in TERM INT KILL; do
  # Standard input and output are no terminal, as for a game started from a desktop menu.
  (cd "$work/data" && exec "$QAV9J" </dev/null >"$work/out" 2>"$work/err") &
  app_pid=$!
  wait_for 10 has_box || fail "no message box for the missing picture"
  grep -q "Program aborted: Can't find picture file: tank5.pic" "$work/out" ||
    fail "no abort line on standard output"
  family_pids="$(family)"
  kill "-$sig" "$app_pid"
  wait_for 5 all_gone || fail "SIG$sig left a process of the program: $(ps -o pid,cmd -p "$family_pids" || true)"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  wait_for 5 no_box || fail "the message box stayed after SIG$sig"
  echo "ok   SIG$sig while the box is up ends the program and the box"
done

echo "e2e QAV9J message box: passed"
