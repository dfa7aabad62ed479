#!/usr/bin/env bash
# Long fuzz runs: builds every fuzz target with clang's libFuzzer under ASan and UBSan in
# build/fuzz (libraries instrumented as well) and runs each for the given number of seconds,
# two at a time at low priority, keeping corpora in build/fuzz/corpus and logs in
# build/fuzz/logs. Fails when any target found a crash, a leak or undefined behaviour.
#   scripts/fuzz-long.sh [seconds per target, default 1800] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1800}
shift || true
dir="$root/build/fuzz"

cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCORVANTA_SANITIZE=ON -DCORVANTA_LIBFUZZER=ON \
    -DCORVANTA_BENCHMARKS=OFF -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
nice cmake --build "$dir" -j"$(( $(nproc) / 2 ))" --target "${targets[@]}" >/dev/null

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
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    pids=()
    for target in "${targets[@]:i:2}"; do
        run "$target" & pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
done
for target in "${targets[@]}"; do
    echo "$target: $(grep -h -m1 -E '^stat::number_of_executed_units' "$dir/logs/$target.log" || echo 'no stats')"
done
exit $failed
