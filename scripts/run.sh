#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
dir=$(bash "$root/scripts/build.sh" Release | tail -n 1)
"$dir/corvanta" --version
