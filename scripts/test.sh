#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
dir=$(bash "$root/scripts/build.sh" RelWithDebInfo | tail -n 1)
# The fuzz targets must keep building with clang's libFuzzer; scripts/fuzz-long.sh runs them long.
bash "$root/scripts/build-fuzz.sh" "$(nproc)" >/dev/null
cd "$dir"
# No test may reach the internet: the run has only loopback where the system allows it.
bash "$root/scripts/without-network.sh" ctest --output-on-failure --parallel "$(nproc)" --timeout 600
