#!/usr/bin/env bash
# The zip holds every file its programs need: in a Wine prefix of its own, new and holding only
# the unzipped folder, the runner plays the golden key file to the golden trace, the game and the
# converter answer, and every DLL the programs import is one of Windows' own.
#   clean_prefix.sh GOLDEN_DIR
set -euo pipefail
golden="$1"
WINEPREFIX="$(mktemp -d)/prefix"
export WINEPREFIX
source "$(dirname "$0")/wine_lib.sh"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$(dirname "$WINEPREFIX")"; cleanup' EXIT
wineboot -i >"$work/boot.log" 2>&1 || fail "wineboot: $(cat "$work/boot.log")"
where="$WINEPREFIX/drive_c/qav9j"
mkdir -p "$where"
unzip -q "$QAV_WIN_ZIP" -d "$where" || fail "cannot unzip"
win="$(echo "$where"/qav9j-*-windows-x64)"
system32="$WINEPREFIX/drive_c/windows/system32"
for exe in QAV9J qav9j-sim dromland2; do
  dlls="$(x86_64-w64-mingw32-objdump -p "$win/$exe.exe" | sed -n 's/^\s*DLL Name: //p')"
  for dll in $dlls; do
    [ -n "$(find "$system32" -maxdepth 1 -iname "$dll" | head -1)" ] ||
      fail "$exe.exe imports $dll, which is neither Windows' own nor in the zip"
  done
  echo "$exe.exe imports only Windows' own DLLs: $(echo $dlls)"
done
cd "$win"
wine qav9j-sim.exe --seed -1 --keys "$golden/keys.txt" --trace 'C:\qav9j\golden.jsonl' >/dev/null 2>"$work/err" ||
  fail "qav9j-sim.exe: $(cat "$work/err")"
cmp -s "$golden/trace.jsonl" "$where/golden.jsonl" || fail "the trace differs from the golden one"
echo "qav9j-sim.exe: the golden trace, in a new prefix holding only the zip"
for exe in QAV9J dromland2; do
  wine "$exe.exe" --version >"$work/out" 2>"$work/err" || fail "$exe.exe --version: $(cat "$work/err")"
  echo "$exe.exe --version: $(unix_lines "$work/out")"
done
wine dromland2.exe nland2.bmp 'C:\qav9j\again.ln2' >/dev/null 2>"$work/err" || fail "dromland2.exe: $(cat "$work/err")"
cmp -s nqav2.ln2 "$where/again.ln2" || fail "dromland2.exe made another landscape of nland2.bmp than nqav2.ln2"
echo "dromland2.exe: nland2.bmp converted to nqav2.ln2 again"
