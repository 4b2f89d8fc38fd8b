#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#   tools/setup.sh play   what building and playing the game needs
#   tools/setup.sh        that, and what the tests, benchmarks and developer tools need
set -euo pipefail
# libssl-dev: the headless runner, built and installed with the game, takes its SHA-256 from it.
packages=(build-essential cmake pkg-config libsdl2-dev libfltk1.3-dev libpng-dev libssl-dev)
if [ "${1:-}" != play ]; then
  # desktop-file-utils, appstream and groff-base check the desktop entries, metainfo and manual
  # pages that `cmake --install` puts on a desktop.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils
             imagemagick python3 binutils clang-format clang libclang-rt-dev valgrind
             desktop-file-utils appstream groff-base)
  # The browser build and its page's tests: Debian's Emscripten and Chromium; node and npm come
  # with the machine's Node.js, else from Debian.
  packages+=(emscripten chromium)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
# playwright-core, as package-lock.json pins it, without its own browsers (Debian's Chromium is
# used).
web_tests() {
  [ "${1:-}" = play ] && return 0
  local dir
  dir="$(dirname "$0")/../tests/web"
  [ -f "$dir/node_modules/playwright-core/package.json" ] &&
    [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ] && return 0
  echo "Installing playwright-core for the page's tests (npm ci in tests/web)"
  local log
  log="$(mktemp)"
  if ! (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund) >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "setup: npm could not install tests/web's packages" >&2
    exit 1
  fi
  rm -f "$log"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  web_tests "${1:-}"
  exit 0
fi

echo "Installing: ${missing[*]} (a minute or two)"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
log="$(mktemp)"
# The package tools are chatty; their words are shown only when something goes wrong.
if ! { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"; } \
    >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "setup: the packages could not be installed" >&2
  exit 1
fi
rm -f "$log"
web_tests "${1:-}"
