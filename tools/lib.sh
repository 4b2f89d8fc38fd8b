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
