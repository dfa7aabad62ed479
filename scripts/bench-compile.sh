#!/usr/bin/env bash
# Times our compile of a generated large effect against glslangValidator on its HLSL twin, at
# several sizes, as whole processes that compile one file, write one module and exit. Runs of
# the two alternate and each figure is the median; both modules are validated.
#
#   scripts/bench-compile.sh [build folder (build/release)] [runs (7)] [function counts...]
#
# The entry point is MainPS, which calls every function of the effect. Prints the time ratio,
# the time per function, the peak memory and the module sizes, then the three goals: our time
# at most 0.05x glslang's at 400 functions, time per function at 6,400 within 1.3x of that at
# 400, and our module at most 1.2x glslang's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${2:-7}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(400 800 1600 3200 6400)

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_compile_effect -j "$(nproc)" >/dev/null
command -v glslangValidator >/dev/null || { echo "glslangValidator is missing; run scripts/install-deps.sh." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$root" "$build/bench/bench_compile_effect" "$work" "$runs" "${sizes[@]}" <<'PY'
import os, statistics, subprocess, sys, time

root, ours, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
sizes = [int(n) for n in sys.argv[5:]]
entry = 'MainPS'

def run(command):
    """Wall seconds and peak resident kilobytes of one process."""
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, '/dev/null', os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit('Failed: ' + ' '.join(command))
    return seconds, usage.ru_maxrss

def validate(path):
    result = subprocess.run(['spirv-val', '--target-env', 'vulkan1.1', path], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f'{path} does not validate:\n{result.stdout}{result.stderr}')

rows = []
print(f'{"functions":>9} {"ours ms":>9} {"glslang ms":>10} {"ratio":>6} {"us/function":>11} '
      f'{"ours MB":>7} {"glslang MB":>10} {"ours KB":>8} {"glslang KB":>10} {"size":>5}')
for n in sizes:
    effect, hlsl = f'{work}/large{n}.fx', f'{work}/large{n}.hlsl'
    subprocess.run([sys.executable, f'{root}/scripts/generate-large-effect.py', str(n), effect, hlsl], check=True)
    our_module, their_module = f'{work}/ours{n}.spv', f'{work}/glslang{n}.spv'
    our_command = [ours, effect, entry, our_module]
    their_command = ['glslangValidator', '-D', '-V', '-S', 'frag', '-e', entry, '--target-env', 'vulkan1.1',
                     '-o', their_module, hlsl]
    run(our_command), run(their_command)  # warm the file cache
    our_runs, their_runs = [], []
    for _ in range(runs):
        our_runs.append(run(our_command))
        their_runs.append(run(their_command))
    validate(our_module), validate(their_module)
    our_time = statistics.median(t for t, _ in our_runs)
    their_time = statistics.median(t for t, _ in their_runs)
    our_size, their_size = os.path.getsize(our_module), os.path.getsize(their_module)
    rows.append((n, our_time, their_time, our_size, their_size))
    print(f'{n:>9} {our_time * 1e3:>9.1f} {their_time * 1e3:>10.1f} {our_time / their_time:>6.3f} '
          f'{our_time / n * 1e6:>11.2f} {max(m for _, m in our_runs) / 1024:>7.1f} '
          f'{max(m for _, m in their_runs) / 1024:>10.1f} {our_size / 1024:>8.1f} {their_size / 1024:>10.1f} '
          f'{our_size / their_size:>5.2f}', flush=True)

by_size = {row[0]: row for row in rows}
print('goals:')
if 400 in by_size:
    n, ours_t, theirs_t, _, _ = by_size[400]
    print(f'  time at 400 functions: {ours_t / theirs_t:.3f}x glslang (goal at most 0.05x)')
if 400 in by_size and 6400 in by_size:
    growth = (by_size[6400][1] / 6400) / (by_size[400][1] / 400)
    print(f'  time per function at 6,400 against 400: {growth:.2f}x (goal at most 1.3x)')
worst = max(rows, key=lambda row: row[3] / row[4])
print(f'  largest module against glslang: {worst[3] / worst[4]:.2f}x at {worst[0]} functions (goal at most 1.2x)')
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
