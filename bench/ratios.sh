#!/usr/bin/env bash
# The README's table of benchmark ratios: every benchmark program (medians of 5 repetitions, CPU
# time) and, where valgrind is installed, the instructions of each piece of work under callgrind.
#   bench/ratios.sh            builds in build/ (RelWithDebInfo) and prints the table
#   BENCH_BUILD=folder         another build folder
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BENCH_BUILD:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(frame_bench world_bench convert_bench runner_bench)
command -v valgrind >/dev/null && targets+=(instr_counts)
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for b in frame world convert runner; do
  echo "running ${b}_bench..." >&2
  "$build/bin/${b}_bench" --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/$b.json" \
    --benchmark_out_format=json >/dev/null 2>&1
done
if [ -x "$build/bin/instr_counts" ] && command -v valgrind >/dev/null; then
  echo "counting instructions..." >&2
  for s in frame frame-full startup world-render sprite trace-line; do
    n=3
    collected="$(valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=/dev/null \
      "$build/bin/instr_counts" "$s" "$n" 2>&1 | sed -n 's/.*Collected : *//p')"
    echo "$s $((collected / n))" >>"$out/instr.txt"
  done
fi
python3 bench/ratios.py "$out"
