#!/usr/bin/env bash
# Builds Corvanta with clang under sanitizers, warnings as errors, and prints the folder; compiler
# messages go to standard error.
#   scripts/build-sanitized.sh address [target...]   ASan and UBSan in build/address, where the
#       suite runs and the fuzz targets are built for their short runs
#   scripts/build-sanitized.sh fuzz [target...]      the same in build/fuzz with every library also
#       instrumented for libFuzzer, which the long fuzz runs need (scripts/fuzz-long.sh)
#   scripts/build-sanitized.sh thread [target...]    TSan in build/thread
# Without targets it builds every target. CORVANTA_JOBS sets the parallel jobs (default: the cores).
# CORVANTA_TEST_SUITES, names of test suites separated by |, keeps the test programs to the files
# that hold those suites' tests (default: every test file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-}
shift || true
case $kind in
  address)
    options=(-DCORVANTA_SANITIZE=address,undefined -DCORVANTA_LIBFUZZER=ON)
    # Every program that can load Vulkan links the tests' driver, lavapipe, so that LeakSanitizer
    # never sees it unloaded (CORVANTA_KEPT_DRIVER in CMakeLists.txt); a tree made before kept
    # it in the linker's flags of every program.
    driver=$(sed -n 's/.*"library_path": *"\([^"]*\)".*/\1/p' /usr/share/vulkan/icd.d/lvp_icd.*.json 2>/dev/null) || true
    options+=("-DCORVANTA_KEPT_DRIVER=$driver" "-DCMAKE_EXE_LINKER_FLAGS=") ;;
  fuzz) options=(-DCORVANTA_SANITIZE=address,undefined -DCORVANTA_LIBFUZZER=ON
                 -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link) ;;
  thread) options=(-DCORVANTA_SANITIZE=thread) ;;
  *) echo "usage: build-sanitized.sh address|fuzz|thread [target...]" >&2; exit 2 ;;
esac
dir="$root/build/$kind"
# Line tables are all that the sanitizers' reports need, and -O1 keeps their stacks whole; both
# keep these builds much shorter than the plain one.
flags="-O1 -gline-tables-only -DNDEBUG"

# A new tree builds with Ninja, which keeps every core busy across targets; a tree made earlier
# keeps its generator.
generator=()
[ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" \
    -DCORVANTA_WERROR=ON -DCORVANTA_BENCHMARKS=OFF "-DCORVANTA_TEST_SUITES=${CORVANTA_TEST_SUITES:-}" \
    "${options[@]}" >&2
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$dir" --parallel "${CORVANTA_JOBS:-$(nproc)}" "${targets[@]}" >&2
echo "$dir"
