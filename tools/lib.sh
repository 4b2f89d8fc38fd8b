# shellcheck shell=bash
# What the scripts of tools/ share; sourced, never run.

# quietly LOG MESSAGE COMMAND...: runs COMMAND with its words kept in the file LOG, which is shown
# on standard error only when the command fails; MESSAGE (when not empty) follows it there, and
# the script ends with exit code 1. An empty LOG is a temporary file, removed afterwards.
quietly() {
  local log="$1" message="$2" temp=""
  shift 2
  if [ -z "$log" ]; then
    temp="$(mktemp)"
    log="$temp"
  fi
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    [ -z "$temp" ] || rm -f "$temp"
    [ -z "$message" ] || echo "$message" >&2
    exit 1
  fi
  [ -z "$temp" ] || rm -f "$temp"
}

# native_data FOLDER JOBS LOG: the game's data files made by a native build of only what playing
# needs in FOLDER (its data/ then holds them), for a build that cannot run mkdata itself; the
# build's words are kept in LOG, shown only when it fails.
native_data() {
  local folder="$1" jobs="$2" log="$3"
  echo "Making the data files natively in $folder..."
  mkdir -p "$folder"
  quietly "$log" "failed: the native build of the data files in $folder" \
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DQAV_DEVELOPER=OFF
  quietly "$log" "failed: the native build of the data files in $folder" \
    cmake --build "$folder" -j"$jobs" --target game_data
}

# given_data SCRIPT FOLDER ROOT: the data folder a script was given, made absolute under ROOT;
# the script (named SCRIPT in the message) ends when it holds no game data.
given_data() {
  local who="$1" data="$2" root="$3"
  case "$data" in /*) ;; *) data="$root/$data" ;; esac
  if [ ! -f "$data/nqav2.ln2" ]; then
    echo "$who: $data holds no game data (no nqav2.ln2); build the native build first" >&2
    exit 1
  fi
  echo "$data"
}
