#!/usr/bin/env bash
# Builds the game for 64-bit Windows, cross-compiled on Debian with Debian's MinGW-w64, and packs
# it as build-win/qav9j-VERSION-windows-x64.zip: QAV9J.exe, qav9j-sim.exe, dromland2.exe, the data
# files beside them, the README and the licences. Everything is linked statically: no DLL to ship.
#   tools/windows.sh
# SDL2, FLTK, libpng and zlib are built from Debian's own source packages (apt-get source, from a
# deb-src entry of this script's own) into a cache, build-win/deps, that a second run reuses. The
# data files are made by a native build (mkdata makes them), QAV_WIN_NATIVE (default
# build-win/native), or QAV_WIN_DATA names the data folder of a native build already made (the
# test command passes build/data). QAV_WIN_BUILD sets the folder (default build-win), JOBS the
# build's parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh
root="$(pwd)"
out="${QAV_WIN_BUILD:-build-win}"
case "$out" in /*) ;; *) out="$root/$out" ;; esac
native="${QAV_WIN_NATIVE:-$out/native}"
case "$native" in /*) ;; *) native="$root/$native" ;; esac
jobs="${JOBS:-$(nproc)}"
data="${QAV_WIN_DATA:-}"
[ -z "$data" ] || data="$(given_data windows "$data" "$root")"
toolchain="$root/dist/windows/toolchain.cmake"
deps="$out/deps"
mkdir -p "$out"
SECONDS=0

tools/setup.sh windows

# A build step, its words shown only when it fails.
run() {
  local log="$1"
  shift
  quietly "$log" "windows: failed: $*" "$@"
}

# ---------------------------------------------------------------- the libraries, from Debian's sources

# What the cache was built by: this recipe, the toolchain file and the compiler. Another makes it
# again.
recipe="$(sed -n '/^# --- recipe/,/^# --- end of recipe/p' "$0" | cat - "$toolchain" | sha256sum | cut -c1-16)"
recipe="$recipe $(x86_64-w64-mingw32-g++-posix -dumpversion)"
sources_file=/etc/apt/sources.list.d/qav9j-deb-src.sources
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Debian's source archive for this machine's own suite, in a sources file of our own. The archive
# a machine reaches may lack some source package's files: the next release's suite is listed too,
# and asked only for a package that its own suite cannot give.
enable_sources() {
  # shellcheck disable=SC1091
  local codename next uri
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || { echo "windows: /etc/os-release names no suite" >&2; exit 1; }
  case "$codename" in
    bookworm) next=trixie ;;
    trixie) next=forky ;;
    *) next="" ;;
  esac
  # The archive this machine installs its packages from.
  uri="$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -m1 '/debian/*$' || true)"
  [ -n "$uri" ] || uri="$(grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}' | grep -m1 '/debian/*$' || true)"
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  local want
  want="$(printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$codename${next:+ $next}")"
  if [ ! -f "$sources_file" ] || [ "$(cat "$sources_file")" != "$want" ]; then
    echo "Enabling Debian's source archive ($codename) in $sources_file"
    printf '%s\n' "$want" | $SUDO tee "$sources_file" >/dev/null
  fi
  echo "Reading Debian's source lists (apt-get update)"
  run "$out/deps.log" $SUDO apt-get update -qq
  suites=("$codename" ${next:+"$next"})
}

# apt-get source PACKAGE into $src, from the first suite that gives it whole.
fetch() {
  local pkg="$1" suite
  for suite in "${suites[@]}"; do
    if (cd "$src" && apt-get source -qq "$pkg/$suite") >>"$out/deps.log" 2>&1; then
      [ "$suite" = "${suites[0]}" ] ||
        echo "  $pkg: from $suite, as the archive does not give ${suites[0]}'s source whole"
      return 0
    fi
    rm -rf "${src:?}/$pkg"[-_]*
  done
  cat "$out/deps.log" >&2
  echo "windows: the source package $pkg cannot be fetched from Debian's archive" >&2
  exit 1
}

# The folder apt-get source unpacked PACKAGE into.
unpacked() { find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -1; }

# --- recipe: how the libraries are built; a change here builds them again.
build_deps() {
  local src="$out/deps-src" work="$out/deps-build" cmake_common
  rm -rf "$deps" "$src" "$work"
  mkdir -p "$src" "$work" "$deps/lib/pkgconfig" "$deps/include" "$deps/licenses"
  : >"$out/deps.log"
  enable_sources
  echo "Fetching the sources of zlib, libpng1.6, libsdl2 and fltk1.3 (apt-get source)"
  for pkg in zlib libpng1.6 libsdl2 fltk1.3; do fetch "$pkg"; done
  for pkg in zlib libpng1.6 libsdl2 fltk1.3; do
    cp "$(unpacked "$pkg")/debian/copyright" "$deps/licenses/$pkg.txt"
  done
  (cd "$src" && ls ./*.dsc | sed 's|^\./||; s|\.dsc$||') >"$deps/licenses/sources.txt"
  cmake_common=(-G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DQAV_WIN_DEPS=$deps"
                -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$deps")

  echo "Building zlib"
  local z
  z="$(unpacked zlib)"
  run "$out/deps.log" cmake -S "$z" -B "$work/zlib" "${cmake_common[@]}"
  # Only the static library: Debian's source leaves out the DLL's resources.
  run "$out/deps.log" cmake --build "$work/zlib" -j"$jobs" --target zlibstatic
  cp "$work/zlib/libzlibstatic.a" "$deps/lib/libz.a"
  cp "$z/zlib.h" "$work/zlib/zconf.h" "$deps/include/"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: zlib\nDescription: zlib\nVersion: %s\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
    "$deps" "$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$z/zlib.h")" >"$deps/lib/pkgconfig/zlib.pc"

  echo "Building libpng"
  run "$out/deps.log" cmake -S "$(unpacked libpng1.6)" -B "$work/png" "${cmake_common[@]}" \
    -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF "-DZLIB_ROOT=$deps"
  run "$out/deps.log" cmake --build "$work/png" -j"$jobs"
  run "$out/deps.log" cmake --install "$work/png"

  echo "Building SDL2"
  run "$out/deps.log" cmake -S "$(unpacked libsdl2)" -B "$work/sdl" "${cmake_common[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  run "$out/deps.log" cmake --build "$work/sdl" -j"$jobs"
  run "$out/deps.log" cmake --install "$work/sdl"

  echo "Building FLTK"
  run "$out/deps.log" cmake -S "$(unpacked fltk1.3)" -B "$work/fltk" "${cmake_common[@]}" \
    -DOPTION_BUILD_SHARED_LIBS=OFF -DFLTK_BUILD_TEST=OFF -DOPTION_USE_GL=OFF \
    -DOPTION_BUILD_HTML_DOCUMENTATION=OFF -DOPTION_BUILD_PDF_DOCUMENTATION=OFF \
    -DOPTION_USE_SYSTEM_ZLIB=ON -DOPTION_USE_SYSTEM_LIBPNG=ON -DOPTION_USE_SYSTEM_LIBJPEG=OFF
  run "$out/deps.log" cmake --build "$work/fltk" -j"$jobs"
  run "$out/deps.log" cmake --install "$work/fltk"

  rm -rf "$src" "$work"
  printf '%s\n' "$recipe" >"$deps/recipe"
}
# --- end of recipe

if [ -f "$deps/recipe" ] && [ "$(cat "$deps/recipe")" = "$recipe" ]; then
  echo "The libraries for Windows: as built before, in $deps"
else
  build_deps
  echo "The libraries for Windows: built in $deps ($SECONDS s)"
fi

# ---------------------------------------------------------------- the game

if [ -z "$data" ]; then
  native_data "$native" "$jobs" "$native/windows-data.log"
  data="$native/data"
fi

echo "Building the programs for Windows in $out/build..."
run "$out/build.log" cmake -G Ninja -S . -B "$out/build" "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
  "-DQAV_WIN_DEPS=$deps" -DCMAKE_BUILD_TYPE=Release "-DQAV_WIN_DATA_DIR=$data"
run "$out/build.log" cmake --build "$out/build" -j"$jobs"

# ---------------------------------------------------------------- the zip

version="$(sed -n 's/^project(QAV9J VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
name="qav9j-$version-windows-x64"
stage="$out/zip/$name"
rm -rf "$out/zip"
mkdir -p "$stage/licenses"
for exe in QAV9J qav9j-sim dromland2; do
  x86_64-w64-mingw32-strip -o "$stage/$exe.exe" "$out/build/bin/$exe.exe"
done
find "$data" -maxdepth 1 -type f \( -name '*.pal' -o -name '*.pic' -o -name '*.ln2' -o -name '*.bmp' \) \
  -exec cp {} "$stage/" \;
# Text as Notepad shows it, lines ending in CR LF.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf README.md "$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
crlf dist/windows/NOTICE.txt "$stage/NOTICE.txt"
for f in "$deps"/licenses/*.txt; do crlf "$f" "$stage/licenses/$(basename "$f")"; done
# The same files make the same zip: fixed times, names in order, no extra fields.
stamp="$(git log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || echo 202001010000.00)"
find "$stage" -exec touch -t "$stamp" {} +
zip_file="$out/$name.zip"
rm -f "$zip_file"
(cd "$out/zip" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$zip_file" -@)
echo "windows: $zip_file ($(( $(stat -c %s "$zip_file") / 1024 )) KB) in $SECONDS s"
