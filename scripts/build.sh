#!/usr/bin/env bash
# Configures and builds Corvanta into build/<type> (Release unless the first argument names
# another). The build's output goes to standard error so that callers can take the folder,
# printed last on standard output, and still show every compiler message.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Release}
dir="$root/build/${type,,}"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" >&2
cmake --build "$dir" --parallel "$(nproc)" >&2
echo "$dir"
