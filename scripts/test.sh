#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources, builds every target with g++ and
# warnings as errors and runs every test; then runs the whole suite again built with clang under
# ASan and UBSan, and the tests of the threaded parts under TSan (scripts/test-sanitized.sh).
# CORVANTA_JOBS sets the parallel jobs (default: the cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CORVANTA_JOBS=${CORVANTA_JOBS:-$(nproc)}

# Each phase says when it ends, so that the run's log shows where its time goes.
phase() { echo "test: $(date -u +%T) $*" >&2; }
failed=()
phase "started"
bash "$root/scripts/install-deps.sh"
phase "installed"
bash "$root/scripts/format.sh" --check || failed+=("the layout of the sources")
phase "checked the layout"

# The sanitized trees build from the start at the lowest priority, on the cores that the plain
# build and tests leave idle (its configure steps and last links, the tests' waits for windows and
# programs); their tests start once the plain tests are done, when standard input ends.
exec {plain_done}> >(bash "$root/scripts/test-sanitized.sh" --after-input address thread)
sanitized=$!

# The release build's optimisation (-O3), so that a warning that only its inlining brings out
# fails here as well and the tests run the code as users build it. Line tables are all that the
# tests' reports need; full debug information makes the build of the test programs half again as
# long.
plain_failed=
plain_run() {
    local flags="-O3 -g1 -DNDEBUG" plain
    if ! plain=$(bash "$root/scripts/build.sh" RelWithDebInfo -DCORVANTA_WERROR=ON \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" | tail -n 1); then
        failed+=("the build")
        phase "the plain build failed"
        return
    fi
    phase "the plain build is done"
    # No test may reach the internet: the run has only loopback where the system allows it. The
    # compiler's differential test checks 50 generated programs in each of its four shards, the
    # same ones in every run; scripts/differential-run.sh checks thousands more.
    (cd "$plain" && CORVANTA_DIFFERENTIAL_SEEDS=50 bash "$root/scripts/without-network.sh" \
        ctest --output-on-failure --parallel "$CORVANTA_JOBS" --timeout 600) || failed+=("the tests")
    phase "the plain tests are done"
    # The names of the failed tests come again at the end, where a report that keeps only the
    # last lines of the run still shows them.
    plain_failed="$plain/Testing/Temporary/LastTestsFailed.log"
}
# Nothing that the plain run starts holds the sanitized tests back: a program left running by a
# test would otherwise keep their input open.
plain_run {plain_done}>&-
exec {plain_done}>&-
wait "$sanitized" || failed+=("the tests under the sanitizers")
phase "done"
[ ${#failed[@]} -eq 0 ] && exit 0
[ -z "$plain_failed" ] || [ ! -s "$plain_failed" ] ||
    { echo "test: failed in the plain run:"; sed 's/^/  /' "$plain_failed"; } >&2
echo "test: failed: ${failed[*]}" >&2
exit 1
