#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources, builds every target with warnings
# as errors and runs every test. The fuzz targets must keep building with clang's libFuzzer under
# ASan and UBSan (scripts/fuzz-long.sh runs them long; scripts/test-sanitized.sh runs the suite
# under the sanitizers). CORVANTA_JOBS sets the parallel jobs (default: the cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CORVANTA_JOBS=${CORVANTA_JOBS:-$(nproc)}

failed=()
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/format.sh" --check || failed+=("the layout of the sources")
plain=$(bash "$root/scripts/build.sh" RelWithDebInfo -DCORVANTA_WERROR=ON | tail -n 1)
fuzz_targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do fuzz_targets+=("$(basename "$source" .cpp)"); done
bash "$root/scripts/build-sanitized.sh" address "${fuzz_targets[@]}" >/dev/null

# No test may reach the internet: the run has only loopback where the system allows it.
(cd "$plain" && bash "$root/scripts/without-network.sh" \
    ctest --output-on-failure --parallel "$CORVANTA_JOBS" --timeout 600) || failed+=("the tests")
[ ${#failed[@]} -eq 0 ] || { echo "test: failed: ${failed[*]}" >&2; exit 1; }
