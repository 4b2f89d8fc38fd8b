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
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
