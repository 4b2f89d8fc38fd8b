#!/usr/bin/env bash
# Set up, build and start the game in its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
cd build/data
exec ../bin/QAV9J "$@"
