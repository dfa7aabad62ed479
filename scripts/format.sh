#!/usr/bin/env bash
# Lays out the C and C++ sources of src/, setup/, bench/ and fuzz/ as the .clang-format files
# say, in place; tests/ keeps its own layout.
#   scripts/format.sh           format every file
#   scripts/format.sh --check   change nothing, list each line that is not formatted and fail
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "format: $formatter is not installed" >&2; exit 1; }

case "${1:-}" in
  "") options=(-i) ;;
  --check) options=(--dry-run -Werror) ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac

cd "$root"
find src setup bench fuzz -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print0 |
  sort -z | xargs -0 -n 50 -P "$(nproc)" "$formatter" "${options[@]}" ||
  { [ "${1:-}" = --check ] && echo "format: the files above are not formatted; scripts/format.sh formats them." >&2; exit 1; }
