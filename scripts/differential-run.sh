#!/usr/bin/env bash
# The long run of the compiler's differential test: our compiler and glslang compile the same
# generated programs, and both pictures must agree. The programs are spread over every core, or
# over CORVANTA_DIFFERENTIAL_JOBS workers on a shared machine.
#
#   [CORVANTA_DIFFERENTIAL_JOBS=n] scripts/differential-run.sh [programs (20000)] [first seed (1)]
#
# Builds the test program in build/dev (CORVANTA_BUILD_DIR picks another folder) and prints
# each failing seed with its reduced program; exits with 1 when any program disagrees.
set -euo pipefail
cd "$(dirname "$0")/.."

programs=${1:-20000}
first=${2:-1}
build=${CORVANTA_BUILD_DIR:-build/dev}
jobs=${CORVANTA_DIFFERENTIAL_JOBS:-$(nproc)}
per_job=$(( (programs + jobs - 1) / jobs ))

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target compiler_differential_tests -j "$jobs" >/dev/null

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
pids=()
for job in $(seq 0 $((jobs - 1))); do
  CORVANTA_DIFFERENTIAL_FIRST_SEED=$((first + job * per_job)) CORVANTA_DIFFERENTIAL_SEEDS=$per_job \
    "$build/tests/compiler_differential_tests" --gtest_filter='Shards/DifferentialSeeds.*/0' \
    >"$logs/$job.log" 2>&1 &
  pids+=($!)
done
failed=0
for job in "${!pids[@]}"; do
  if ! wait "${pids[$job]}"; then
    failed=1
    cat "$logs/$job.log"
  fi
done
last=$((first + jobs * per_job - 1))
echo "differential run: $((jobs * per_job)) programs, seeds $first to $last, $(( $(date +%s) - start )) s:" \
     "$([ $failed -eq 0 ] && echo 'no disagreement' || echo 'disagreements above')"
exit $failed
