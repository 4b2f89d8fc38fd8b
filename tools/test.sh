#!/usr/bin/env bash
# Set up, build and run every test: a normal build with the browser build's page and the Windows
# zip, the Debian package, then a build under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs="$(nproc)"
# The browser build takes this build's data files; its page is tested with this build's tests.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAV_FAULT_HOOKS=ON \
  "-DQAV_WEB_PAGE=$PWD/build-web/web" "-DQAV_WINDOWS_BUILD=$PWD/build-win" >/dev/null
cmake --build build -j"$jobs"
QAV_WEB_DATA=build/data QAV_WEB_BUILD=build-web JOBS="$jobs" tools/web.sh build
# The Windows zip from this build's data files, tested under Wine with this build's tests.
QAV_WIN_DATA=build/data QAV_WIN_BUILD=build-win JOBS="$jobs" tools/windows.sh
(cd build && ctest --output-on-failure -j"$jobs")
# The Debian package, from a build of its own (build-deb/), which lintian checks as it is made.
SECONDS=0
tools/package.sh
tests/install/debian_package.sh build-deb/qav9j_*.deb build-deb/build
echo "package: made and tested in $SECONDS s"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQAV_SANITIZE=ON -DQAV_BENCHMARKS=OFF \
  -DQAV_FAULT_HOOKS=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The same world and frames from both builds.
tools/compare_builds.sh build build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs")
# The loaders' fuzz targets, about 20 s each (fuzz/README.md runs them for hours).
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQAV_FUZZ=ON \
    >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz
  fuzz/run.sh 20
else
  echo "fuzz: clang is not installed, so the fuzz targets were not run"
fi
