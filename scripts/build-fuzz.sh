#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer under ASan and UBSan (libraries instrumented
# as well) in build/fuzz and prints the folder; compiler messages go to standard error.
#   scripts/build-fuzz.sh [parallel jobs, default half the cores]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(( ($(nproc) + 1) / 2 ))}
dir="$root/build/fuzz"

cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCORVANTA_SANITIZE=ON -DCORVANTA_LIBFUZZER=ON \
    -DCORVANTA_BENCHMARKS=OFF -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}" >/dev/null
echo "$dir"
