#!/usr/bin/env bash
# Runs the fuzz targets, each for a while on its corpus, one after the other.
#   fuzz/run.sh [SECONDS [TARGET...]]    default: 20 seconds each, every target
# The targets must be built: cmake --build build-fuzz --target fuzz (FUZZ_BUILD names another
# build folder; FUZZ_FLAGS adds libFuzzer flags). What a run finds (crash, leak, hang, sanitizer
# report) ends this with exit code 1; the input lands in <build>/fuzz/artifacts/<target>/ and
# the whole report in <build>/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${FUZZ_BUILD:-build-fuzz}"
seconds="${1:-20}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_palette fuzz_picture fuzz_landscape fuzz_converter
  fuzz_recording fuzz_settings fuzz_key_file)

# Longest input each target is given: room for a whole file of its kind.
max_len() {
  case "$1" in
    fuzz_palette) echo 1024 ;;
    fuzz_picture) echo 16384 ;;     # 32 aircraft records are 15552 bytes
    fuzz_landscape) echo 24576 ;;   # the whole world is 20808 bytes
    fuzz_converter) echo 32768 ;;
    fuzz_recording) echo 8192 ;;    # a wait of 255 keys is a line of 780 bytes
    fuzz_settings | fuzz_key_file) echo 4096 ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
passed=0
failed=0
for t in "${targets[@]}"; do
  corpus="$build/fuzz/corpus/$t"
  artifacts="$build/fuzz/artifacts/$t"
  log="$build/fuzz/logs/$t.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  flags=(-max_total_time="$seconds" -timeout=10 -max_len="$(max_len "$t")"
         -print_final_stats=1 -artifact_prefix="$artifacts/")
  dict="fuzz/${t#fuzz_}.dict"
  [ -f "$dict" ] && flags+=(-dict="$dict")
  # shellcheck disable=SC2086  # FUZZ_FLAGS holds several flags
  if "$build/bin/$t" "${flags[@]}" ${FUZZ_FLAGS:-} "$corpus" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    files="$(find "$corpus" -type f | wc -l)"
    echo "$t: ${runs:-?} runs in ${seconds} s (${rate:-?}/s), corpus of $files files, nothing found"
    passed=$((passed + 1))
  else
    echo "$t: FOUND A FAULT; the report ends:" >&2
    grep -v '^#[0-9]' "$log" | tail -n 40 >&2
    echo "$t: input saved in $artifacts/, whole report in $log" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
