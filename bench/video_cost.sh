#!/usr/bin/env bash
# The cost of a video: how long qav9j-sim takes to write a recording of SECONDS of play (the
# README's bombing run, played on) as each kind of video, and how large each file is.
#   bench/video_cost.sh [SECONDS]    default 30
#   SIM=path/to/qav9j-sim DATA=folder   the runner and its data (default: build/, built if missing)
#   VIDEO_SCALE=N                    the videos' --video-scale (default 3: 960x720)
#   VIDEO_CORES=LIST                 run on these cores alone (taskset), e.g. 0,1 for two
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
if [ -z "${SIM:-}" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target qav9j-sim game_data >/dev/null
  SIM="$PWD/build/bin/qav9j-sim"
  DATA="$PWD/build/data"
fi
SIM="$(realpath "$SIM")"
DATA="$(realpath "${DATA:?DATA must name the game data folder}")"
scale="${VIDEO_SCALE:-3}"
pin=()
[ -z "${VIDEO_CORES:-}" ] || pin=(taskset -c "$VIDEO_CORES")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Frames of 30 ms; the run's two beeps add 200 ms.
frames=$((seconds * 1000 / 30))
"$SIM" --data "$DATA" --seed -1 --keys docs/battle.keys --frames "$frames" \
  --record "$work/run.qrec" >/dev/null
played="$(awk '/^w /{ms += $2} END {printf "%.2f", ms / 1000}' "$work/run.qrec")"
echo "a recording of $frames frames, $played s of play; videos at --video-scale $scale" \
  "${VIDEO_CORES:+on cores $VIDEO_CORES}"
printf '| kind | time to write | file size |\n|---|---:|---:|\n'
for kind in webm mp4 gif; do
  start="$(date +%s.%N)"
  "${pin[@]}" "$SIM" --data "$DATA" --replay "$work/run.qrec" --video "$work/run.$kind" \
    --video-scale "$scale" >/dev/null
  end="$(date +%s.%N)"
  size="$(stat -c %s "$work/run.$kind")"
  awk -v k="$kind" -v s="$start" -v e="$end" -v b="$size" \
    'BEGIN { printf "| %s | %.2f s | %.2f MB |\n", k, e - s, b / 1e6 }'
done
