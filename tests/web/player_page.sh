#!/bin/sh
# The player's page (index.html) carries the game alone: none of the headless runner, its
# SHA-256 or its trace lines, in the module, its loader or the page, all of which the traced page
# the tests load (trace.html) holds; and no C++ streams. Says what the player's page weighs,
# gzipped.
# usage: player_page.sh WEB_DIR
set -eu
web="$1"
fail=0
holds() { grep -q -a -F -- "$2" "$web/$1"; }
# Texts of the runner (its messages and options), of the browser's SHA-256, of the trace lines
# and of the traced page's own part.
for text in "qav9j-sim" "--frames" "SHA-256" "crypto.subtle" "EngineSpeed" "ControlState" \
            "trace done" "qavWatch" "traced.js"; do
  found=""
  for f in trace.wasm trace.js trace.html traced.js; do holds "$f" "$text" && found=yes; done
  [ -n "$found" ] || { echo "FAIL: the traced page lacks \"$text\""; fail=1; }
  for f in index.wasm index.js index.html; do
    if holds "$f" "$text"; then echo "FAIL: the player's $f holds \"$text\""; fail=1; fi
  done
done
# Nor C++'s streams, which the game does without: their locales alone would weigh more than a
# third of the module. Told by a message of their own.
text="unsupported locale for standard input"
holds trace.wasm "$text" || { echo "FAIL: the traced page's module lacks the streams' \"$text\""; fail=1; }
if holds index.wasm "$text"; then echo "FAIL: the player's index.wasm holds C++'s streams"; fail=1; fi
size() { wc -c < "$web/$1" | tr -d ' '; }
gz() { gzip -9 -c "$web/$1" | wc -c | tr -d ' '; }
total=0; totalgz=0
for f in index.html index.js index.wasm index.data recordings.js worlds.js controls.js offline.js \
         sw.js manifest.webmanifest icon-192.png icon-512.png; do
  echo "player_page: $f $(size "$f") bytes, $(gz "$f") gzipped"
  total=$((total + $(size "$f"))); totalgz=$((totalgz + $(gz "$f")))
done
echo "player_page: the player's page $total bytes, $totalgz gzipped; the traced page's module" \
  "trace.wasm $(size trace.wasm) bytes, $(gz trace.wasm) gzipped"
[ "$fail" -eq 0 ] && echo "player_page: the player's page holds none of the runner, nor streams"
exit "$fail"
