#!/usr/bin/env bash
# Makes the README's animated bombing run again: docs/bombing-run.gif, a video of the recording
# docs/bombing-run.qrec played back over the build's data.
#   tools/readme_gif.sh [--record] [BUILD]
# BUILD is a build folder (default: build) with bin/qav9j-sim and data/. --record first makes the
# recording again from docs/battle.keys, the README's battle picture run (218 frames, seed -1):
# after a deliberate change of the game or of its data, which the recording's data digest and
# its checkpoints then follow (tests/runner holds the recording against the build's data).
set -euo pipefail
cd "$(dirname "$0")/.."
record=0
if [ "${1:-}" = --record ]; then
  record=1
  shift
fi
build="${1:-build}"
sim="$build/bin/qav9j-sim"
[ -x "$sim" ] || { echo "readme_gif: no $sim: build first (cmake --build $build)" >&2; exit 1; }
if [ "$record" -eq 1 ]; then
  "$sim" --data "$build/data" --seed -1 --keys docs/battle.keys --frames 218 \
    --record docs/bombing-run.qrec >/dev/null
  echo "recorded docs/bombing-run.qrec ($(grep -c '^w ' docs/bombing-run.qrec) waits)"
fi
"$sim" --data "$build/data" --replay docs/bombing-run.qrec --video docs/bombing-run.gif \
  --video-scale 1 >/dev/null
echo "made docs/bombing-run.gif ($(wc -c <docs/bombing-run.gif) bytes)"
