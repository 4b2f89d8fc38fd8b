# Shared by the Windows tests: the zip unpacked into the work folder, and its programs run under
# Wine in the tests' prefix. Source it after `set -euo pipefail`; it brings tests/e2e/xlib.sh (the
# work folder, fail, wait_for, start_x) unless that is there already. Needs QAV_WIN_ZIP (the zip) and WINEPREFIX.
# shellcheck source=tests/e2e/xlib.sh
[ -n "${e2e_dir:-}" ] || source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xlib.sh"
: "${QAV_WIN_ZIP:?QAV_WIN_ZIP must name the Windows zip (tools/windows.sh)}"
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix for the tests}"
export WINEPREFIX
# Wine's own words stay out of the programs' error output; no installer of Mono or Gecko asks.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$QAV_WIN_ZIP" ] || fail "no zip $QAV_WIN_ZIP: run tools/windows.sh"

# The zip unpacked in $work; $win is its folder.
unpack() {
  unzip -q "$QAV_WIN_ZIP" -d "$work/zip" || fail "cannot unzip $QAV_WIN_ZIP"
  win="$(echo "$work"/zip/qav9j-*-windows-x64)"
  [ -f "$win/QAV9J.exe" ] || fail "the zip holds no qav9j-*-windows-x64/QAV9J.exe"
}

# A program's output with Windows' line ends made Linux ones, to be compared.
unix_lines() { sed 's/\r$//' "$@"; }
