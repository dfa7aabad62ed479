#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources, builds every target with warnings
# as errors and runs every test; builds the fuzz targets with clang's libFuzzer under ASan and
# UBSan and runs each briefly. The suite under the sanitizers is scripts/test-sanitized.sh: the
# whole of it under ASan would more than double this run, and two tests still fail now and then
# under TSan. CORVANTA_JOBS sets the parallel jobs (default: the cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CORVANTA_JOBS=${CORVANTA_JOBS:-$(nproc)}

failed=()
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/format.sh" --check || failed+=("the layout of the sources")
# Line tables are all that the tests' reports need; full debug information makes the build of
# the test programs half again as long.
flags="-O2 -g1 -DNDEBUG"
plain=$(bash "$root/scripts/build.sh" RelWithDebInfo -DCORVANTA_WERROR=ON "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" | tail -n 1)
fuzz_targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do fuzz_targets+=("$(basename "$source" .cpp)"); done
address=$(bash "$root/scripts/build-sanitized.sh" address "${fuzz_targets[@]}" | tail -n 1)

# No test may reach the internet: the run has only loopback where the system allows it.
(cd "$plain" && bash "$root/scripts/without-network.sh" \
    ctest --output-on-failure --parallel "$CORVANTA_JOBS" --timeout 600) || failed+=("the tests")
(cd "$address" && bash "$root/scripts/without-network.sh" \
    ctest --output-on-failure --parallel "$CORVANTA_JOBS" --timeout 600 -R '_fuzz_smoke$') ||
    failed+=("the fuzz targets")
[ ${#failed[@]} -eq 0 ] || { echo "test: failed: ${failed[*]}" >&2; exit 1; }
