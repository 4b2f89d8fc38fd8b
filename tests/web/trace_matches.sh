#!/bin/sh
# The page's traced mode must write byte for byte the trace qav9j-sim writes: same runner, same
# headless platform, only the SHA-256 comes from the browser. Needs a native qav9j-sim, an
# emscripten build of the page, Chromium and playwright-core (npm ci in this folder).
# usage: trace_matches.sh SIM_BIN WEB_DIR DATA_DIR [KEYS] [FRAMES] [SEED]
#   e.g. tests/web/trace_matches.sh build/bin/qav9j-sim build-web/web build/data
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sim=$(realpath "$1"); web=$(realpath "$2"); data=$(realpath "$3")
keys=$(realpath "${4:-$here/../../docs/battle.keys}"); frames=${5:-1000}; seed=${6:--1}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$sim" --data "$data" --seed "$seed" --keys "$keys" --trace "$tmp/native.trace" --frames "$frames" \
  >/dev/null  # the game's console text
node "$here/page_trace.js" "$web" "$keys" "$seed" "$frames" "$tmp/web.trace"
cmp "$tmp/native.trace" "$tmp/web.trace"
echo "trace_matches: $(wc -l < "$tmp/web.trace") frames identical"
