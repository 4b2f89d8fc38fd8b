#!/usr/bin/env bash
# The cost of play on the desktop: the CPU time the real QAV9J takes (all its threads, user and
# system) over SECONDS of play, as a share of one core.
#   bench/play_cost.sh [SECONDS]     default 20
#   QAV9J=path/to/QAV9J DATA=folder  the game and its data (default: build/, built if missing)
#   PLAY_COST_MODES="idle-dummy flying-xvfb"   which runs (default both)
#   PLAY_COST_PERF=1                 also records a perf profile of each run into /tmp/play_cost-MODE.perf
# idle-dummy: SDL's dummy video driver, the aircraft standing on the runway; nothing changes on
#   the screen but the game's own frames.
# flying-xvfb: a 960x720 window under Xvfb (software rendering), flying: the engine opened, the
#   nose turned and lifted, the gun firing, and F every few seconds to keep clear of the ground.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
modes="${PLAY_COST_MODES:-idle-dummy flying-xvfb}"
if [ -z "${QAV9J:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target QAV9J game_data >/dev/null
  QAV9J="$PWD/build/bin/QAV9J"
  DATA="$PWD/build/data"
fi
QAV9J="$(realpath "$QAV9J")"
DATA="$(realpath "${DATA:?DATA must name the game data folder}")"

work="$(mktemp -d)"
game_pid=""
xvfb_pid=""
cleanup() {
  exec 7>&- 2>/dev/null || true
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The process's CPU time so far, in clock ticks (utime + stime of all its threads).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"

# Waits up to $1 seconds for "$2" to succeed.
wait_for() {
  local until=$((SECONDS + $1))
  until eval "$2"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}

start_game() {
  rm -f "$work/in"
  mkfifo "$work/in"
  (cd "$DATA" && exec "$QAV9J" -1 <"$work/in" >"$work/out" 2>"$work/err") &
  game_pid=$!
  exec 7>"$work/in"
  wait_for 10 '[ "$(wc -l <"$work/out")" -ge 5 ]' || { cat "$work/err" >&2; exit 1; }
  echo >&7
}

stop_game() {
  kill -TERM "$game_pid"
  wait "$game_pid" || true
  game_pid=""
  exec 7>&-
}

# Measures $seconds of the running game while "$@" plays; prints the share of a core.
measure() {
  local before after
  before="$(cpu_ticks "$game_pid")"
  local t0
  t0="$(date +%s.%N)"
  local perf_pid=""
  if [ -n "${PLAY_COST_PERF:-}" ]; then
    perf record -g -o "/tmp/play_cost-$mode.perf" -p "$game_pid" >/dev/null 2>&1 &
    perf_pid=$!
  fi
  "$@"
  [ -n "$perf_pid" ] && { kill -INT "$perf_pid"; wait "$perf_pid" || true; }
  after="$(cpu_ticks "$game_pid")"
  local t1
  t1="$(date +%s.%N)"
  awk -v b="$before" -v a="$after" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.1f%% of a core (%.2f s of CPU in %.1f s)\n", 100 * (a - b) / hz / (t1 - t0), (a - b) / hz, t1 - t0 }'
}

idle() { sleep "$seconds"; }

fly() {
  local win="$1" until=$((SECONDS + seconds))
  xdotool keydown Up; sleep 1; xdotool keyup Up
  xdotool keydown comma; sleep 0.3; xdotool keyup comma
  xdotool keydown space
  while [ "$SECONDS" -lt "$until" ]; do
    xdotool key f
    xdotool keydown Left; sleep 0.2; xdotool keyup Left
    sleep 1.8
  done
  xdotool keyup space
}

for mode in $modes; do
  case "$mode" in
    idle-dummy)
      export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
      start_game
      sleep 2  # the world loaded and drawn
      printf '%s: ' "$mode"
      measure idle
      stop_game
      unset SDL_VIDEODRIVER SDL_AUDIODRIVER
      ;;
    flying-xvfb)
      display=":$((90 + RANDOM % 100))"
      Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
      xvfb_pid=$!
      export DISPLAY="$display" SDL_AUDIODRIVER=dummy
      wait_for 10 'xdpyinfo >/dev/null 2>&1' || { echo "Xvfb did not start" >&2; exit 1; }
      start_game
      wait_for 10 '[ -n "$(xdotool search --onlyvisible --name "^QAV9J$" 2>/dev/null)" ]' ||
        { cat "$work/err" >&2; exit 1; }
      win="$(xdotool search --onlyvisible --name '^QAV9J$' | head -n1)"
      eval "$(xdotool getwindowgeometry --shell "$win")"
      xdotool windowfocus --sync "$win"
      sleep 2
      printf '%s (%sx%s): ' "$mode" "$WIDTH" "$HEIGHT"
      measure fly "$win"
      stop_game
      kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
      ;;
    *) echo "unknown mode $mode" >&2; exit 2 ;;
  esac
done
