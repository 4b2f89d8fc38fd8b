#!/usr/bin/env bash
# The desktop entries and the AppStream metainfo of the build pass the freedesktop validators
# without a word:
#   validate_metadata.sh desktop FILE...    desktop-file-validate (errors, warnings and hints)
#   validate_metadata.sh metainfo FILE...   appstreamcli validate, offline (errors and warnings)
set -euo pipefail
kind="$1"
shift
failed=0
for file in "$@"; do
  case "$kind" in
    desktop) out="$(desktop-file-validate "$file" 2>&1)" && [ -z "$out" ] || failed=1 ;;
    metainfo) out="$(appstreamcli validate --no-net "$file" 2>&1)" || failed=1 ;;
    *) echo "validate_metadata.sh: unknown kind $kind" >&2; exit 2 ;;
  esac
  echo "$file:"
  echo "${out:-valid}"
done
exit "$failed"
