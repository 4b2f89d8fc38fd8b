#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
#   tools/setup.sh play     what building and playing the game needs
#   tools/setup.sh web      that, and Emscripten for the browser build (tools/web.sh)
#   tools/setup.sh package  what play needs, and Debian's packaging tools (tools/package.sh)
#   tools/setup.sh windows  what play needs, and MinGW-w64 with what tools/windows.sh builds with
#   tools/setup.sh          all of that, and what the tests, benchmarks and developer tools need
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"
mode="${1:-}"
# libssl-dev: the headless runner, built and installed with the game, takes its SHA-256 from it;
# FFmpeg's libraries make its videos (qav9j-sim --video).
packages=(build-essential cmake pkg-config libsdl2-dev libfltk1.3-dev libpng-dev libssl-dev
          libavcodec-dev libavformat-dev libavutil-dev)
# dpkg-dev computes the package's dependencies and writes its control file; lintian checks it.
package_tools=(dpkg-dev lintian)
# The Windows build: Debian's MinGW-w64 (its POSIX threads variant, for std::thread), Ninja,
# dpkg-dev for apt-get source, zip for the zip.
windows_tools=(g++-mingw-w64-x86-64-posix ninja-build dpkg-dev zip)
if [ "$mode" = package ]; then
  packages+=("${package_tools[@]}")
elif [ "$mode" = windows ]; then
  packages+=("${windows_tools[@]}")
elif [ "$mode" = web ]; then
  # Debian's Emscripten, unless one is on the PATH already (never SDL's browser port, which a
  # build would fetch from the internet).
  command -v emcmake >/dev/null && command -v emcc >/dev/null || packages+=(emscripten)
elif [ "$mode" != play ]; then
  # desktop-file-utils, appstream, groff-base and shared-mime-info check the desktop entries,
  # metainfo, manual pages and the recordings' type that `cmake --install` puts on a desktop.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils
             imagemagick python3 binutils clang-format clang libclang-rt-dev valgrind
             desktop-file-utils appstream groff-base shared-mime-info)
  # The browser build and its page's tests: Debian's Emscripten and Chromium; node and npm come
  # with the machine's Node.js, else from Debian.
  packages+=(emscripten chromium)
  # The test command makes the Debian package too, and the Windows zip, which it runs under Wine.
  packages+=("${package_tools[@]}" "${windows_tools[@]}" wine64)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

# playwright-core, as package-lock.json pins it, without its own browsers (Debian's Chromium is
# used): for the tests only.
npm_ci() (
  cd "$1" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
)
web_tests() {
  [ -z "$mode" ] || return 0
  local dir
  dir="$(dirname "$0")/../tests/web"
  [ -f "$dir/node_modules/playwright-core/package.json" ] &&
    [ "$dir/node_modules/.package-lock.json" -nt "$dir/package-lock.json" ] && return 0
  echo "Installing playwright-core for the page's tests (npm ci in tests/web)"
  quietly "" "setup: npm could not install tests/web's packages" npm_ci "$dir"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  web_tests
  exit 0
fi

echo "Installing: ${missing[*]} (a minute or two)"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_install() {
  $SUDO apt-get update -qq && $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}
# The package tools are chatty; their words are shown only when something goes wrong.
quietly "" "setup: the packages could not be installed" apt_install "${missing[@]}"
web_tests
