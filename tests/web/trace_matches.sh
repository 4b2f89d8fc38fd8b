#!/bin/sh
# The page's traced mode must write byte for byte the trace qav9j-sim writes: same runner, same
# headless platform, only the SHA-256 comes from the browser. Needs a native qav9j-sim, an
# emscripten build of the page, node with playwright-core (npm install here) and Chromium.
# usage: trace_matches.sh SIM_BIN WEB_DIR DATA_DIR [KEYS] [FRAMES] [SEED]
#   e.g. tests/web/trace_matches.sh build-webtr/bin/qav9j-sim build-web/web build-webcheck/data
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sim=$(realpath "$1"); web=$(realpath "$2"); data=$(realpath "$3")
keys=$(realpath "${4:-$here/../../docs/battle.keys}"); frames=${5:-1000}; seed=${6:--1}
port=${PORT:-8732}
tmp=$(mktemp -d)
server=
cleanup() { [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT

"$sim" --data "$data" --seed "$seed" --keys "$keys" --trace "$tmp/native.trace" --frames "$frames" \
  >/dev/null  # the game's console text

# The key file is served beside the page under a name of its own.
mkdir "$tmp/www"
for f in index.html index.js index.wasm index.data; do ln -s "$web/$f" "$tmp/www/$f"; done
cp "$keys" "$tmp/www/run.keys"
(cd "$tmp/www" && exec python3 -m http.server --bind 127.0.0.1 "$port" >/dev/null 2>&1) &
server=$!
for _ in $(seq 50); do
  curl -sf -o /dev/null "http://127.0.0.1:$port/index.html" && break
  sleep 0.2
done

node "$here/page_trace.js" \
  "http://127.0.0.1:$port/index.html?trace=run.keys&seed=$seed&frames=$frames" "$tmp/web.trace"
cmp "$tmp/native.trace" "$tmp/web.trace"
echo "trace_matches: $(wc -l < "$tmp/web.trace") frames identical"
