#!/bin/sh
# The page's two WebAssembly modules hold nothing of each other: the game's (index.wasm) none of
# dromland2's conversion or its bitmap reader, which live in convert.wasm, loaded only when a
# picture is dropped; and convert.wasm nothing of the game, nor libpng (the browser decodes a
# PNG). Told by texts that only one side has: its messages, kept whole in the module's data.
# usage: modules_apart.sh WEB_DIR
set -eu
web="$1"
fail=0
holds() { grep -q -a -F "$2" "$web/$1"; }
for text in "All done!" "Cannot load picture" "rows are stored modulo" \
            "is not a Windows bitmap" "at the bottom of water."; do
  holds convert.wasm "$text" || { echo "FAIL: convert.wasm lacks the converter's \"$text\""; fail=1; }
  if holds index.wasm "$text"; then echo "FAIL: index.wasm holds the converter's \"$text\""; fail=1; fi
done
for text in "buildings initialised" "Memory alloced" "QAV9J recording"; do
  holds index.wasm "$text" || { echo "FAIL: index.wasm lacks the game's \"$text\""; fail=1; }
  if holds convert.wasm "$text"; then echo "FAIL: convert.wasm holds the game's \"$text\""; fail=1; fi
done
for text in "libpng" "IHDR"; do
  if holds convert.wasm "$text"; then echo "FAIL: convert.wasm holds libpng (\"$text\")"; fail=1; fi
done
[ "$fail" -eq 0 ] && echo "modules_apart: the game's module holds nothing of the converter's, nor the converter's of the game's"
exit "$fail"
