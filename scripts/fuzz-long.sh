#!/usr/bin/env bash
# Long fuzz runs: builds every fuzz target with clang's libFuzzer under ASan and UBSan in
# build/fuzz (scripts/build-sanitized.sh) and runs each for the given number of seconds, two
# at a time (CORVANTA_FUZZ_PARALLEL sets another count) at low priority, keeping corpora in
# build/fuzz/corpus and logs in build/fuzz/logs. Fails when any target found a crash, a
# leak or undefined behaviour.
#   [CORVANTA_FUZZ_PARALLEL=n] scripts/fuzz-long.sh [seconds per target, default 1800] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1800}
shift || true
parallel=${CORVANTA_FUZZ_PARALLEL:-2}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
export CORVANTA_JOBS=${CORVANTA_JOBS:-$(( ($(nproc) + 1) / 2 ))}
dir=$(nice bash "$root/scripts/build-sanitized.sh" fuzz "${targets[@]}" | tail -n 1)

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$dir/logs"
run() {
    local target=$1 corpus="$dir/corpus/$1"
    mkdir -p "$corpus"
    # Effect sources seed the compiler's targets.
    case $target in parser_fuzz | preprocessor_fuzz) cp -n "$root"/assets/effects/*.fx "$root"/examples/Shaders/*.fx "$corpus"/ ;; esac
    (cd "$dir/logs" && nice "$dir/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -print_final_stats=1 "$corpus" >"$target.log" 2>&1)
}
failed=0
for ((i = 0; i < ${#targets[@]}; i += parallel)); do
    pids=()
    for target in "${targets[@]:i:parallel}"; do
        run "$target" & pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
done
for target in "${targets[@]}"; do
    echo "$target: $(grep -h -m1 -E '^stat::number_of_executed_units' "$dir/logs/$target.log" || echo 'no stats')"
done
exit $failed
