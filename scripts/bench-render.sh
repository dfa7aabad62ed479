#!/usr/bin/env bash
# Times `corvanta --render` of a 1920x1080 picture with a preset of three effects and reports the
# median of several runs. Usage: scripts/bench-render.sh [build folder] [runs]
# The build folder defaults to build/release (made by scripts/build.sh); runs defaults to 7.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${2:-7}
[ -x "$build/corvanta" ] || { echo "No program at $build/corvanta; run scripts/build.sh first." >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
shaders="$data/lumivane-shaders/Shaders"
mkdir -p "$shaders" "$data/presets"
cp "$build/corvanta" "$data/"
cp "$root/examples/Shaders/Warmth.fx" "$root/bench/data/Softness.fx" "$shaders/"

cat > "$shaders/Crispness.fx" <<'FX'
texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };

void FullscreenVS(uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

float4 CrispPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    const int2 p = int2(position.xy);
    const float3 centre = tex2Dfetch(BackBuffer, p).rgb;
    const float3 around = tex2Dfetch(BackBuffer, p + int2(1, 0)).rgb + tex2Dfetch(BackBuffer, p - int2(1, 0)).rgb +
                          tex2Dfetch(BackBuffer, p + int2(0, 1)).rgb + tex2Dfetch(BackBuffer, p - int2(0, 1)).rgb;
    return float4(saturate(centre + (centre - around * 0.25) * 0.6), 1.0);
}

technique Crispness { pass { VertexShader = FullscreenVS; PixelShader = CrispPS; } }
FX

cat > "$data/presets/Bench.ini" <<'INI'
Techniques=Softness@Softness.fx,Warmth@Warmth.fx,Crispness@Crispness.fx
TechniqueSorting=Softness@Softness.fx,Warmth@Warmth.fx,Crispness@Crispness.fx
INI

python3 - "$work/in.png" <<'PY'
import struct, sys, zlib
w, h = 1920, 1080
rows = bytearray()
for y in range(h):
    rows.append(0)
    for x in range(w):
        rows += bytes(((x * 255) // w, (y * 255) // h, ((x ^ y) & 0xFF)))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(rows), 6)) + chunk(b'IEND', b''))
PY

# A failed render shows why; a timing of a failing preset would mean nothing.
render() {
    (cd "$work" && HOME="$work" "$data/corvanta" --render in.png "$data/presets/Bench.ini" out.png 2>"$work/err.txt") ||
        { echo "The render failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
}

# The first run fills the pipeline cache; it is not counted.
render
times=()
for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    render
    times+=($(( ($(date +%s%N) - start) / 1000000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}')
echo "--render 1920x1080, 3 effects, $runs runs: median ${median} ms (runs: ${times[*]} ms)"
