#!/usr/bin/env bash
# Times `corvanta --render` and its load round (from "Loading preset" to "Effects loaded" in its
# log) with more accounts on the machine, each with a private group as useradd makes them, beside
# an effect folder that its group may change (2775 on this user's own private group), so that
# every load asks who shares that group. The accounts are added to copies of /etc/passwd,
# /etc/group and /etc/gshadow that a private mount namespace lays over the system's files: the
# machine's own files never change. Needs root and unshare (util-linux).
# Usage: scripts/bench-accounts.sh [build folder] [runs] [account counts...]
# The build folder defaults to build/release (made by scripts/build.sh); runs defaults to 9 and
# the counts to 0 2000 10000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Inside the namespace: lays the accounts over the system's files, then renders once and prints
# the render's and the load round's milliseconds.
if [ "${1:-}" = "--inside" ]; then
    work=$2 count=$3
    etc="$work/etc-$count"
    if [ ! -d "$etc" ]; then
        mkdir -p "$etc"
        for name in passwd group gshadow; do
            [ -f "/etc/$name" ] && cp -p "/etc/$name" "$etc/$name"
        done
        awk -v count="$count" 'BEGIN {
            for (i = 0; i < count; ++i) {
                id = 300000 + i
                printf "cvbench%05d:x:%d:%d::/nonexistent:/usr/sbin/nologin\n", i, id, id >> ARGV[1]
                printf "cvbench%05d:x:%d:\n", i, id >> ARGV[2]
                printf "cvbench%05d:!::\n", i >> ARGV[3]
            }
        }' "$etc/passwd" "$etc/group" "$etc/gshadow"
    fi
    for name in passwd group gshadow; do
        [ -f "$etc/$name" ] && mount --bind "$etc/$name" "/etc/$name"
    done
    [ "$(getent passwd | wc -l)" -ge "$count" ] || { echo "The planted accounts are not seen." >&2; exit 1; }
    start=$(date +%s%N)
    (cd "$work" && HOME="$work" "$work/data/corvanta" --render in.png "$work/data/presets/Bench.ini" out.png \
        2>"$work/err.txt") || { echo "The render failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
    render=$(( ($(date +%s%N) - start) / 1000000 ))
    # The log's elapsed milliseconds of the first line that holds the text.
    elapsed() { grep -m1 -F "$1" "$work/err.txt" | sed -E 's/.*\+([0-9]+)ms\].*/\1/'; }
    echo "$render $(( $(elapsed "Effects loaded:") - $(elapsed "Loading preset:") ))"
    exit 0
fi

build=${1:-$root/build/release}
runs=${2:-9}
shift $(( $# < 2 ? $# : 2 ))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(0 2000 10000)
[ -x "$build/corvanta" ] || { echo "No program at $build/corvanta; run scripts/build.sh first." >&2; exit 1; }
[ "$(id -u)" = 0 ] && command -v unshare >/dev/null ||
    { echo "Only the administrator can lay accounts over the system's in a mount namespace." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
shaders="$work/data/lumivane-shaders/Shaders"
mkdir -p "$shaders" "$work/data/presets"
cp "$build/corvanta" "$work/data/"
cp "$root/examples/Shaders/Warmth.fx" "$shaders/"
chgrp "$(id -g)" "$shaders"
chmod 2775 "$shaders"
printf 'Techniques=Warmth@Warmth.fx\n' > "$work/data/presets/Bench.ini"

python3 - "$work/in.png" <<'PY'
import struct, sys, zlib
w, h = 640, 360
rows = bytearray()
for y in range(h):
    rows.append(0)
    for x in range(w):
        rows += bytes(((x * 255) // w, (y * 255) // h, (x ^ y) & 0xFF))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(rows), 6)) + chunk(b'IEND', b''))
PY

inside() { unshare --mount --propagation private "$0" --inside "$work" "$1"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}'; }
# The first render of each count fills the effect and pipeline caches and is not counted; then
# the counts take turns, so that a change in the machine's load falls on all of them alike.
for count in "${counts[@]}"; do inside "$count" >/dev/null; done
declare -A renders loads
for _ in $(seq "$runs"); do
    for count in "${counts[@]}"; do
        read -r render load < <(inside "$count")
        renders[$count]+="$render " loads[$count]+="$load "
    done
done

echo "--render of 640x360 with one effect from a 2775 folder on this user's group, median of $runs runs"
# The ratios are against the first count (none by default): the render's, then the load round's.
printf '%-14s %12s %12s %16s\n' "more accounts" "--render ms" "load ms" "against none"
none_render="" none_load=""
for count in "${counts[@]}"; do
    render=$(printf '%s\n' ${renders[$count]} | median) load=$(printf '%s\n' ${loads[$count]} | median)
    : "${none_render:=$render}" "${none_load:=$load}"
    ratio=$(awk -v a="$render" -v b="$none_render" -v c="$load" -v d="$none_load" \
        'BEGIN {printf "%.2f / %.2f", a / b, (d > 0 ? c / d : 0)}')
    printf '%-14s %12s %12s %16s\n' "$count" "$render" "$load" "$ratio"
done
