# Shared by the end-to-end scripts that drive a program under an X server of their own: a work
# folder, waiting for a condition, failing with the logs, and Xvfb. At the end the program, the
# X server and the work folder go. Source it after `set -euo pipefail`; then set
#   app_pid    the program under test while it runs (killed at the end if still there)
#   fail_logs  the files in $work that a failure shows
e2e_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
fail_logs="xvfb.log"

cleanup() {
  [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  local f
  for f in $fail_logs; do
    [ -s "$work/$f" ] && { echo "--- $f:" >&2; cat "$work/$f" >&2; }
  done
  exit 1
}

# Runs "$@" every 0.1 s until it succeeds; gives up after $1 seconds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# An X server on a display nobody else uses; DISPLAY names it. start_x [WIDTHxHEIGHT]
start_x() {
  # -noreset: a reset after the last client leaves (an xdotool call) can refuse the
  # program connecting at that moment.
  Xvfb -displayfd 9 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}
