#!/bin/sh
# The page's traced mode must write byte for byte the trace qav9j-sim writes: same runner, same
# headless platform, only the SHA-256 comes from the browser. Needs a native qav9j-sim, an
# emscripten build of the page, Chromium and playwright-core (npm ci in this folder).
# WORLD, when given, is played over on both sides: one of our worlds by name (the page's
# ?land=NAME, qav9j-sim --land NAME), or a landscape file or a picture chosen on the page as a
# player chooses one (qav9j-sim --land over the file, or over DROMLAND2's conversion of the
# picture).
# usage: trace_matches.sh SIM_BIN WEB_DIR DATA_DIR [KEYS] [FRAMES] [SEED] [WORLD [DROMLAND2]]
#   e.g. tests/web/trace_matches.sh build/bin/qav9j-sim build-web/web build/data
set -eu
here=$(cd "$(dirname "$0")" && pwd)
sim=$(realpath "$1"); web=$(realpath "$2"); data=$(realpath "$3")
keys=$(realpath "${4:-$here/../../docs/battle.keys}"); frames=${5:-1000}; seed=${6:--1}
world=${7:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

land=""
case "$world" in
  "") ;;
  *.ln2|*.LN2) world=$(realpath "$world"); land=$world ;;
  */*|*.*)
    world=$(realpath "$world"); land="$tmp/world.ln2"
    "${8:?a picture needs DROMLAND2 to convert it}" "$world" "$land" >/dev/null 2>&1 ;;
  *) land=$world ;;
esac
"$sim" --data "$data" --seed "$seed" --keys "$keys" --trace "$tmp/native.trace" --frames "$frames" \
  ${land:+--land "$land"} >/dev/null  # the game's console text
node "$here/page_trace.js" "$web" "$keys" "$seed" "$frames" "$tmp/web.trace" ${world:+"$world"}
cmp "$tmp/native.trace" "$tmp/web.trace"
echo "trace_matches: $(wc -l < "$tmp/web.trace") frames identical${world:+ over $(basename "$world")}"
