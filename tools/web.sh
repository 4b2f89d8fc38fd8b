#!/usr/bin/env bash
# Builds the game for a web browser and serves it on this machine only.
#   tools/web.sh           install what is missing, build, serve on a free port (Ctrl+C stops)
#   tools/web.sh build     install what is missing and build, no server
# The data files are made by a native build (mkdata cannot run in the browser): its folder is
# QAV_WEB_NATIVE (default build-webdata), or QAV_WEB_DATA names the data folder of a native build
# already made (the test command passes build/data); the page is built in QAV_WEB_BUILD (default
# build-web) and lands in its web/ folder. JOBS sets the build's parallel jobs (default: one per
# core).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh
root="$(pwd)"
native="${QAV_WEB_NATIVE:-build-webdata}"
web="${QAV_WEB_BUILD:-build-web}"
jobs="${JOBS:-$(nproc)}"
case "$native" in /*) ;; *) native="$root/$native" ;; esac
case "$web" in /*) ;; *) web="$root/$web" ;; esac
data="${QAV_WEB_DATA:-}"
[ -z "$data" ] || data="$(given_data web "$data" "$root")"

# The native build's packages and Emscripten.
tools/setup.sh web
# Debian's emcc runs its JavaScript tools on the system's node, which finds their modules here.
if [ -d /usr/share/nodejs ]; then
  export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
fi
# The libraries come prebuilt in Debian's cache; one that is missing is built into a cache of our
# own when the shared one cannot be written.
cache=/usr/share/emscripten/cache
if [ -z "${EM_CACHE:-}" ] && [ -d "$cache" ] && [ ! -w "$cache" ]; then
  export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/qav9j-emscripten"
  if [ ! -d "$EM_CACHE" ]; then
    mkdir -p "$(dirname "$EM_CACHE")"
    cp -r "$cache" "$EM_CACHE"
  fi
fi

# A build step, its words shown only when it fails.
run() {
  local log="$1"
  shift
  quietly "$log" "web: failed: $*" "$@"
}

if [ -z "$data" ]; then
  native_data "$native" "$jobs" "$native/web-data.log"
  data="$native/data"
fi

echo "Building the page in $web..."
mkdir -p "$web"
run "$web/web.log" emcmake cmake -S . -B "$web" -DCMAKE_BUILD_TYPE=Release -DQAV_DEVELOPER=OFF \
  "-DQAV_WEB_DATA_DIR=$data"
run "$web/web.log" cmake --build "$web" -j"$jobs"
ls -l "$web/web"

[ "${1:-}" = build ] && exit 0
# A port the system has free now.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')"
echo "Serving the game at http://127.0.0.1:$port/ (Ctrl+C stops)"
cd "$web/web"
exec python3 -m http.server --bind 127.0.0.1 "$port"
