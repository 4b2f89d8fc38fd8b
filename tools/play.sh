#!/usr/bin/env bash
# Set up, build what playing needs (the game, the converter, the runner and the data) and start
# the game in its data folder. Its own build folder, so that the test command's builds are left
# alone.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh
tools/setup.sh play
build="build-play"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQAV_DEVELOPER=OFF >/dev/null
log="$build/build.log"
echo "Building the game and its data..."
# Everything of a player's build: the game, its data, dromland2 and qav9j-sim, so that
# `cmake --install build-play` installs the whole desktop program.
quietly "$log" "" cmake --build "$build" -j"$(nproc)"
cd "$build/data"
exec ../bin/QAV9J "$@"
