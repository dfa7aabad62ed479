#!/usr/bin/env bash
# Configures and builds Corvanta into build/<type> (Release unless the first argument names
# another; further arguments go to cmake, such as -DCORVANTA_WERROR=ON). The build's output goes
# to standard error so that callers can take the folder, printed last on standard output, and
# still show every compiler message. CORVANTA_JOBS sets the parallel jobs (default: the cores);
# CORVANTA_TARGETS names the targets to build, separated by spaces (default: all of them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Release}
shift || true
dir="$root/build/${type,,}"
# A new tree builds with Ninja, which keeps every core busy across targets; a tree made earlier
# keeps its generator.
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="$type" "$@" >&2
targets=()
for target in ${CORVANTA_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" --parallel "${CORVANTA_JOBS:-$(nproc)}" "${targets[@]}" >&2
echo "$dir"
