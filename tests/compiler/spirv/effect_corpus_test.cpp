// Small effects, one concern each: every entry point's module must pass the Vulkan validator.
#include <gtest/gtest.h>

#include <algorithm>

#include "spirv_test_support.hpp"

namespace fxlang {
namespace {

// A full-screen triangle shared by the pixel-shader cases.
const char *const vertex_shader = R"(
void FullscreenVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv.x = (id == 2) ? 2.0 : 0.0;
    uv.y = (id == 1) ? 2.0 : 0.0;
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}
)";

// Wraps a pixel-shader body into a whole effect: the shared vertex shader goes first, then the
// body, then a technique with one pass that binds FullscreenVS and PS. The body must therefore
// define a function called PS, may put its own uniforms, textures, structs and helpers before it,
// and can read the two values the vertex shader writes, SV_POSITION and TEXCOORD0. It must not
// define FullscreenVS again.
std::string pixel_effect(const std::string &body) {
    // FullscreenVS derives the triangle from the vertex id alone, with no vertex buffer. Id 0
    // gives uv (0, 0) and position (-1, 1), id 1 gives uv (0, 2) and position (-1, -3), id 2 gives
    // uv (2, 0) and position (3, 1). The clip-space square from -1 to 1 lies inside that triangle,
    // and uv runs from 0 to 1 across it.
    return std::string(vertex_shader) + body +
           "\ntechnique T { pass { VertexShader = FullscreenVS; PixelShader = PS; } }\n";
}

// The compute counterpart adds only a technique after the body, which must define a function
// called CS. The thread-group size is not written in the body: threads is pasted between the angle
// brackets, so the default gives CS<8, 8, 1>. A body that sizes an array by the group has to agree
// with it, as the groupshared case does: 8 * 8 * 1 = 64 threads, SV_GROUPINDEX from 0 to 63, and
// cache[64].
std::string compute_effect(const std::string &body, const char *threads = "8, 8, 1") {
    // The dispatch size is fixed at 4 by 4 groups. The tests here validate modules and do not run
    // them, so the size has no effect on a case's outcome beyond having to parse.
    return body + "\ntechnique T { pass { ComputeShader = CS<" + threads + ">; DispatchSizeX = 4; DispatchSizeY = 4; } }\n";
}

// One row of the table and the parameter of one test. It is an aggregate filled by position, name
// first, so reordering the fields means changing the rows too.
struct corpus_case {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only; GoogleTest rejects other names when it registers the
    // tests. GeneratorOptions also finds its row by this text.
    const char *name;
    // Owned rather than pointed to, because the helpers return the assembled effect as a temporary
    // string; a const char pointer into it would dangle once the row was built.
    std::string source;
};

// Each row is turned into its own test, so a new case needs no more than a new row. Rows that get
// by with one pixel or compute shader go through the helpers; those that need other stage
// interfaces, several passes or extra pass state write the full effect, technique included. The
// strings are joined during static initialisation, which works because vertex_shader is a plain
// pointer to a literal and is set before such code runs. No row states an expected output: a case
// passes when its modules validate, whatever values the shader would compute.
const corpus_case corpus[] = {
    {"arithmetic_and_conversions", pixel_effect(R"(
uniform int count = 3;
uniform uint mask = 5;
uniform bool enabled = true;
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    int i = int(uv.x * 10.0) % 7 - count;
    uint u = uint(i) >> 1 | mask;
    float f = float(u) / 3.0 + float(i) * 2.0 - (float)(u & 3u);
    int3 v = int3(1, 2, 3) << 2;
    bool b = enabled && (f > 1.0 || !(i != 2));
    float2 g = b ? uv.yx : uv;
    g += 1;
    g.y -= (float)v.z;
    i ^= ~i;
    f = -f + (float)(b) + (float)i;
    u++;
    --i;
    return float4(g, f, (float)u);
}
)")},
    {"matrices_and_mul", pixel_effect(R"(
uniform float4x4 transform = float4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
uniform float3x3 rotation;
uniform matrix<float, 1, 4> weights;
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float4 p = mul(transform, float4(uv, 0.0, 1.0));
    float4 q = mul(float4(uv, 1.0, 0.0), transform);
    float3x3 m = rotation * 2.0 + rotation;
    float3 r = mul(m, p.xyz) + mul(transform[1].xyz, m);
    float2x2 a = float2x2(uv.x, uv.y, 1.0, 2.0);
    float2x2 b = mul(a, transpose(a)) - a + -a;
    b[1] = uv;
    b[0][1] = 3.0;
    b._m11 = determinant(a);
    float w = dot(weights[0], p) + weights[0].y + weights._m03;
    float2 s = mul(2.0, uv) + mul(uv, 3.0);
    return float4(r + q.xyz + b[0].xxy + s.xyx, w + b._m00_m01.y);
}
)")},
    {"integer_matrices", pixel_effect(R"(
uniform int2x3 offsets = int2x3(1, 2, 3, 4, 5, 6);
uniform uint3x3 masks[2];
uniform bool2x2 switches;
static const int2x2 identity = int2x2(1, 0, 0, 1);
int2x2 twice(int2x2 m) { return m * 2; }
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    int2x2 a = int2x2(int(uv.x * 8.0), 2, 3, 4);
    int2x2 b = twice(a) + identity - a * a / 3 % 5 << 1;
    b[1] = int2(7, 8);
    b[0][1] = offsets[1][2];
    b._m10_m11 = -b._m01_m00;
    int3x2 c = (int3x2)float3x2(uv, uv.yx, 1.5, 2.5);
    float2x3 f = offsets + (float2x3)offsets;
    uint3x3 u = masks[1] & ~masks[0] | (uint)offsets._m00;
    int2 v = mul(a, int2(1, 2)) + mul(int2(3, 4), b);
    int3 w = mul(v, offsets) + mul(c, v).xxy;
    int2x3 p = mul(a, offsets) + mul(3, offsets) + mul(offsets, 2);
    int3x3 q = mul(c, offsets);
    bool2x2 less = a < b;
    bool2x2 none = !less;
    if (switches[1].y && none._m00)
        b++;
    return float4(f[0] + (float3)w + (float)p[1][2] + (float)q._m22, (float)u[2].z + (float)b[1].x);
}
)")},
    {"branches_return_and_discard", pixel_effect(R"(
float shade(float x)
{
    if (x < 0.25)
        return 0.0;
    else if (x < 0.5)
        return x * 2.0;
    return 1.0;
}
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    [branch] if (uv.x > 0.9)
        discard;
    [flatten] if (uv.y > 0.9) {
        if (uv.x < 0.1)
            discard;
        return float4(1.0, 0.0, 0.0, 1.0);
    }
    bool both = uv.x > 0.5 && uv.y > 0.5;
    bool either = uv.x > 0.5 || shade(uv.y) > 0.5;
    return float4(shade(uv.x), both ? 1.0 : 0.0, either ? 1.0 : 0.0, 1.0);
}
)")},
    {"loops_with_break_and_continue", pixel_effect(R"(
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float sum = 0.0;
    [unroll] for (int i = 0; i < 4; i++)
        sum += uv.x * i;
    [loop] for (int j = 0; j < 16; ++j) {
        if (j == 3)
            continue;
        if (sum > 10.0)
            break;
        sum += 1.0;
    }
    int k = 0;
    while (k < 8) {
        k += 2;
        if (k == 6)
            break;
    }
    do {
        sum *= 0.5;
        if (sum < 0.1)
            continue;
    } while (sum > 1.0);
    for (;;) {
        if (sum < 100.0)
            break;
    }
    for (int n = 0; n < 3; ++n)
        for (int m = 0; m < 3; ++m) {
            if (m == n)
                continue;
            if (uv.y > 0.5)
                return float4(sum, 0, 0, 1);
        }
    return float4(sum, (float)k, 0.0, 1.0);
}
)")},
    {"exits_from_every_construct", pixel_effect(R"(
uniform int mode = 0;
float both(float x) { if (x > 0.5) return 1.0; else return 2.0; }
float forever(float x) { while (true) { if (x > 0.5) return x; x += 0.1; } }
float all_cases(int m) { switch (m) { case 0: return 1.0; case 1: return 2.0; default: return 3.0; } }
float cond_loop(float x) { int i = 0; while (i < 10 && (x > 0.0 || i == 2)) { x -= 0.1; i++; } return x; }
float do_loop(float x) { int i = 0; do { i++; if (i == 3) continue; x *= 0.5; } while (i < 5 && x > 0.01); return x; }
float ternary_loop(float x) { for (int i = 0, j = 5; (i < 3 ? j > 0 : false); i++, j--) x += i > 1 ? 1.0 : 0.5; return x; }
void kill(float x) { if (x > 2.0) discard; }
float nested(float x)
{
    for (int i = 0; i < 3; ++i) {
        switch (i) {
        case 0:
            for (int k = 0; k < 2; ++k) { if (k == 1) break; x += 1; }
            break;
        case 1:
            if (x > 3)
                return x;
            continue;
        default:
            break;
        }
        x *= 2;
    }
    return x;
}
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    kill(uv.x);
    float r = both(uv.x) + forever(uv.y) + all_cases(mode) + cond_loop(uv.x) + do_loop(uv.y) + ternary_loop(uv.x)
        + nested(uv.y);
    if (mode == 7) { discard; }
    return r;
}
)")},
    {"switch_with_fall_through", pixel_effect(R"(
uniform int mode = 1;
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float3 color = 0;
    switch (mode) {
    case 0:
    case 1:
    case 2:
        color.g = uv.x;
        break;
    case 3:
        if (uv.y > 0.5)
            discard;
        color.b = 1.0;
        break;
    default:
        color = uv.xyx;
        break;
    }
    [forcecase] switch (mode + 1) {
    case 5:
        return float4(color, 0.5);
    }
    switch (mode) {
    default:
        color *= 2.0;
        break;
    }
    return float4(color, 1.0);
}
)")},
    {"structs_in_and_out_of_entry_points", R"(
struct VSOutput
{
    float4 position : SV_POSITION;
    float2 uv : TEXCOORD0;
    nointerpolation float3 tint : TEXCOORD1;
};
struct Light { float3 color; float intensity; };
Light make_light(float i) { Light l; l.color = float3(1.0, 0.5, 0.25); l.intensity = i; return l; }
VSOutput StructVS(uint id : SV_VERTEXID)
{
    VSOutput o;
    o.uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    o.position = float4(o.uv * 2.0 - 1.0, 0.0, 1.0);
    o.tint = float3(1.0, 1.0, 1.0);
    return o;
}
float4 StructPS(VSOutput i) : SV_TARGET
{
    Light l = make_light(i.uv.x);
    return float4(i.tint * l.color * l.intensity, 1.0);
}
void OutPS(VSOutput i, out float4 color : SV_TARGET0, out float4 extra : SV_TARGET1)
{
    color = float4(i.uv, 0.0, 1.0);
    extra = color.wzyx;
}
technique T
{
    pass { VertexShader = StructVS; PixelShader = StructPS; }
    pass { VertexShader = StructVS; PixelShader = OutPS; }
}
)"},
    {"arrays", pixel_effect(R"(
uniform float weights[5] = { 0.2, 0.2, 0.2, 0.2, 0.2 };
uniform float4x4 matrices[2];
static const float offsets[3] = { -1.0, 0.0, 1.0 };
float sum(float values[3]) { return values[0] + values[1] + values[2]; }
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float local[3] = { uv.x, uv.y, 1.0 };
    int index = int(uv.x * 2.0);
    local[index] = weights[index + 1];
    float total = sum(local) + sum(offsets) + offsets[index];
    float copy[5] = weights;
    for (int i = 0; i < 5; ++i)
        total += weights[i] * copy[i];
    float4 p = mul(matrices[index], float4(uv, 0, 1));
    return float4(total, local[2], p.x, matrices[1][2][3]);
}
)")},
    {"math_intrinsics", pixel_effect(R"(
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float x = uv.x;
    float3 v = float3(uv, 0.5);
    float s, c;
    sincos(x, s, c);
    float whole;
    float fraction = modf(x * 3.0, whole);
    int e;
    float m = frexp(x + 1.0, e);
    float a = abs(-x) + asin(x) + acos(x) + atan(x) + atan2(x, 1.0) + sin(x) + sinh(x) + cos(x) + cosh(x)
        + tan(x) + tanh(x) + ceil(x) + floor(x) + clamp(x, 0.0, 1.0) + saturate(x * 2.0) + mad(x, 2.0, 1.0)
        + rcp(x + 1.0) + pow(x, 2.0) + exp(x) + exp2(x) + log(x + 1.0) + log2(x + 1.0) + log10(x + 1.0)
        + sign(x) + sqrt(x) + rsqrt(x + 1.0) + lerp(0.0, 1.0, x) + step(0.5, x) + smoothstep(0.0, 1.0, x)
        + frac(x) + ldexp(x, 2) + trunc(x) + round(x) + min(x, 0.5) + max(x, 0.5) + degrees(x) + radians(x)
        + dot(x, x) + dot(v, v) + length(v) + distance(v, v.zyx) + determinant(float2x2(1, 2, 3, x));
    int i = abs(-3) + clamp(int(x), 0, 4) + sign(-2) + min(1, 2) + max(3, 4);
    uint u = clamp(uint(x), 1u, 2u);
    float3 w = cross(v, v.yzx) + normalize(v) + reflect(v, v.zxy) + refract(v, normalize(v.zxy), 0.5)
        + faceforward(v, v, v);
    bool finite = !isinf(x) && !isnan(x) && all(v > 0.0) && any(v > 0.5) && all(true) && any(false);
    return float4(a + s + c + fraction + whole + m + (float)e + (float)i + (float)u, w.xy, finite ? 1.0 : 0.0);
}
)")},
    {"bit_and_conversion_intrinsics", pixel_effect(R"(
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    uint u = asuint(uv.x);
    int i = asint(uv.y);
    float f = asfloat(u) + asfloat(i);
    uint3 halves = f32tof16(float3(uv, 1.0));
    float3 back = f16tof32(halves);
    float single = f16tof32(f32tof16(uv.x));
    uint bits = countbits(u) + reversebits(u) + firstbitlow(u) + firstbithigh(u) + (uint)firstbithigh(i);
    return float4(back + f + single, (float)bits);
}
)")},
    {"derivatives", pixel_effect(R"(
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float2 a = ddx(uv) + ddy(uv) + fwidth(uv);
    float2 b = ddx_coarse(uv) + ddx_fine(uv) + ddy_coarse(uv) + ddy_fine(uv);
    return float4(a, b);
}
)")},
    {"textures_samplers_and_offsets", pixel_effect(R"(
texture2D colorTex { Width = 256; Height = 256; MipLevels = 4; Format = RGBA8; };
texture1D lineTex { Width = 64; Format = R32F; };
texture3D volumeTex { Width = 16; Height = 16; Depth = 16; Format = RGBA16F; };
texture2D indexTex { Width = 8; Height = 8; Format = R32U; };
sampler2D colorSampler { Texture = colorTex; AddressU = CLAMP; MinFilter = POINT; };
sampler1D<float> lineSampler { Texture = lineTex; };
sampler3D volumeSampler { Texture = volumeTex; };
sampler2D<uint> indexSampler { Texture = indexTex; };
uniform int shift = 1;
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    int2 computed = int2(shift, -shift);
    float4 c = tex2D(colorSampler, uv) + tex2D(colorSampler, uv, int2(1, 0)) + tex2D(colorSampler, uv, computed);
    c += tex2Dlod(colorSampler, float4(uv, 0.0, 2.0)) + tex2Dlod(colorSampler, float4(uv, 0.0, 1.0), computed);
    c += tex2Dgrad(colorSampler, uv, ddx(uv), ddy(uv)) + tex2Dgrad(colorSampler, uv, ddx(uv), ddy(uv), computed);
    c += tex2Dfetch(colorSampler, int2(position.xy)) + tex2Dfetch(colorSampler, int2(2, 3), 1);
    c += tex2DgatherR(colorSampler, uv) + tex2DgatherG(colorSampler, uv, int2(1, 1))
        + tex2DgatherB(colorSampler, uv, computed)
        + tex2DgatherA(colorSampler, uv, int2(0, 0), int2(1, 0), int2(0, 1), int2(1, 1))
        + tex2DgatherA(colorSampler, uv, computed, int2(1, 0), int2(0, 1), computed);
    float l = tex1D(lineSampler, uv.x) + tex1D(lineSampler, uv.x, shift) + tex1Dlod(lineSampler, float4(uv.x, 0, 0, 0))
        + tex1Dfetch(lineSampler, 3);
    float4 v = tex3D(volumeSampler, float3(uv, 0.5)) + tex3D(volumeSampler, float3(uv, 0.5), int3(computed, 0));
    uint index = tex2Dfetch(indexSampler, int2(1, 1)).x;
    int2 size = tex2Dsize(colorSampler) + tex2Dsize(colorSampler, 1);
    int lineSize = tex1Dsize(lineSampler);
    int3 volumeSize = tex3Dsize(volumeSampler, 0);
    return c + v + float4(l, (float)index, (float)(size.x + lineSize + volumeSize.z), 1.0);
}
)")},
    {"texture_forms_by_dimension", pixel_effect(R"(
texture1D lineTex { Width = 64; Format = RGBA8; MipLevels = 2; };
texture3D volumeTex { Width = 16; Height = 16; Depth = 16; Format = R32F; };
texture2D colorTex { Width = 16; Height = 16; };
sampler1D lineSampler { Texture = lineTex; };
sampler3D<float> volumeSampler { Texture = volumeTex; };
sampler2D colorSampler { Texture = colorTex; };
uniform int shift = 1;
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    int3 computed = int3(shift, 0, -shift);
    float4 l = tex1Dgrad(lineSampler, uv.x, ddx(uv.x), ddy(uv.x)) + tex1Dgrad(lineSampler, uv.x, 0.1, 0.1, 2)
        + tex1Dgrad(lineSampler, uv.x, 0.1, 0.1, shift) + tex1Dlod(lineSampler, float4(uv.x, 0, 0, 1), 1)
        + tex1Dlod(lineSampler, float4(uv.x, 0, 0, 1), shift) + tex1Dfetch(lineSampler, 2, 1);
    float3 p = float3(uv, 0.5);
    float v = tex3Dgrad(volumeSampler, p, ddx(p), ddy(p)) + tex3Dgrad(volumeSampler, p, ddx(p), ddy(p), computed)
        + tex3Dlod(volumeSampler, float4(p, 0)) + tex3Dlod(volumeSampler, float4(p, 0), int3(1, 1, 1))
        + tex3Dfetch(volumeSampler, int3(1, 2, 3)) + tex3Dfetch(volumeSampler, int3(1, 2, 3), 0);
    float4 g = tex2DgatherR(colorSampler, uv, int2(1, 0)) + tex2DgatherR(colorSampler, uv, int2(0, 0), int2(1, 0), int2(0, 1), computed.xy)
        + tex2DgatherG(colorSampler, uv) + tex2DgatherG(colorSampler, uv, computed.xy, computed.xy, computed.xy, computed.xy)
        + tex2DgatherB(colorSampler, uv) + tex2DgatherB(colorSampler, uv, int2(0, 0), int2(1, 0), int2(0, 1), int2(1, 1))
        + tex2DgatherA(colorSampler, uv) + tex2DgatherA(colorSampler, uv, int2(-1, 1));
    int sizes = tex1Dsize(lineSampler, 1) + tex3Dsize(volumeSampler).z;
    float2x2 m = float2x2(uv, uv.yx);
    float2x2 scaled = mul(2.0, m) + mul(m, 0.5);
    return l + g + float4(v, (float)sizes, scaled[0]);
}
)")},
    {"storages_in_compute", compute_effect(R"(
texture2D target { Width = 32; Height = 32; Format = RGBA8; };
texture2D values { Width = 32; Height = 32; Format = R32F; };
texture1D odd { Width = 32; Format = RG11B10F; };
texture3D cube { Width = 8; Height = 8; Depth = 8; Format = RGBA16; };
storage2D targetStorage { Texture = target; };
storage2D<float> valueStorage { Texture = values; };
storage1D oddStorage { Texture = odd; };
storage3D cubeStorage { Texture = cube; };
sampler2D valueSampler { Texture = values; };
void CS(uint3 id : SV_DISPATCHTHREADID)
{
    float v = tex2Dfetch(valueStorage, int2(id.xy));
    float4 s = tex2Dlod(valueSampler, float4(id.xy / 32.0, 0, 0));
    tex2Dstore(targetStorage, int2(id.xy), float4(v, s.x, 0.0, 1.0));
    tex2Dstore(valueStorage, int2(id.xy), v * 2.0);
    tex1Dstore(oddStorage, int(id.x), tex1Dfetch(oddStorage, int(id.y)));
    tex3Dstore(cubeStorage, int3(id), float4(1, 2, 3, 4) + tex3Dfetch(cubeStorage, int3(id.zyx)));
    int2 size = tex2Dsize(targetStorage) + tex1Dsize(oddStorage) + tex3Dsize(cubeStorage).xy;
    if (size.x > 100)
        tex2Dstore(valueStorage, int2(0, 0), 1.0);
}
)")},
    {"compute_groupshared_and_barriers", compute_effect(R"(
texture2D outputTex { Width = 16; Height = 16; Format = R32F; };
storage2D<float> outputStorage { Texture = outputTex; };
groupshared float cache[64];
void CS(uint2 id : SV_DISPATCHTHREADID, uint index : SV_GROUPINDEX, uint3 local : SV_GROUPTHREADID, uint3 group : SV_GROUPID)
{
    cache[index] = (float)(id.x + local.y + group.x);
    barrier();
    memoryBarrier();
    groupMemoryBarrier();
    float total = 0.0;
    for (uint i = 0; i < 64; ++i)
        total += cache[i];
    tex2Dstore(outputStorage, int2(id), total);
}
)", "8, 8, 1")},
    {"atomics", compute_effect(R"(
texture2D counterTex { Width = 4; Height = 4; Format = R32U; };
texture2D signedTex { Width = 4; Height = 4; Format = R32I; };
storage2D<uint> counters { Texture = counterTex; };
storage2D<int> signedValues { Texture = signedTex; };
groupshared uint shared_count;
groupshared int shared_min;
void CS(uint3 id : SV_DISPATCHTHREADID)
{
    uint previous = atomicAdd(shared_count, 1u);
    previous += atomicAnd(shared_count, 7u) + atomicOr(shared_count, 8u) + atomicXor(shared_count, 1u);
    int low = atomicMin(shared_min, int(id.x)) + atomicMax(shared_min, 3);
    uint high = atomicMin(shared_count, 2u) + atomicMax(shared_count, 9u);
    previous += atomicExchange(shared_count, 0u) + atomicCompareExchange(shared_count, 0u, 5u);
    previous += atomicAdd(counters, int2(0, 0), 1u) + atomicAnd(counters, int2(1, 0), 3u)
        + atomicOr(counters, int2(1, 1), 4u) + atomicXor(counters, int2(0, 1), 2u)
        + atomicMin(counters, int2(2, 2), high) + atomicMax(counters, int2(3, 3), previous)
        + atomicExchange(counters, int2(2, 3), 1u) + atomicCompareExchange(counters, int2(3, 2), 1u, 2u);
    low += atomicMin(signedValues, int2(0, 0), low) + atomicMax(signedValues, int2(1, 1), -1);
    barrier();
}
)", "4, 4, 1")},
    {"integer_pixel_inputs", R"(
struct Varyings { float4 position : SV_POSITION; uint layer : TEXCOORD0; int2 cell : TEXCOORD1; };
Varyings CellVS(uint id : SV_VERTEXID)
{
    Varyings o;
    o.position = float4(float(id), 0.0, 0.0, 1.0);
    o.layer = id;
    o.cell = int2(id, id);
    return o;
}
float4 CellPS(Varyings v, uint extra : TEXCOORD2) : SV_TARGET
{
    return float4((float)v.layer, (float)v.cell.x, (float)extra, 1.0);
}
void ExtraVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out uint extra : TEXCOORD2)
{
    position = float4(0, 0, 0, 1);
    extra = id;
}
technique T { pass { VertexShader = CellVS; PixelShader = CellPS; } }
)"},
    {"stages_sharing_one_effect", R"(
texture2D t { Width = 8; Height = 8; Format = R32F; };
storage2D<float> st { Texture = t; };
sampler2D<float> sm { Texture = t; };
groupshared float shared_data[16];
uniform bool flags[2];
uniform int which = 0;
float helper(int i) { shared_data[i] = 1.0; barrier(); return shared_data[0]; }
void VS(uint id : SV_VERTEXID, out float4 pos : SV_POSITION) { pos = float4(id, 0, 0, 1); }
float4 PS(float4 pos : SV_POSITION) : SV_TARGET
{
    float4 c = 0;
    for (int i = 0; i < 4; ++i) {
        if (tex2D(sm, pos.xy) > 0.5)
            discard;
        switch (which) { case 0: return c; case 1: c += 1; break; default: break; }
        if (flags[1])
            return 1;
    }
    return c;
}
void CS(uint3 id : SV_DISPATCHTHREADID) { tex2Dstore(st, int2(id.xy), helper(int(id.x))); }
technique T
{
    pass { VertexShader = VS; PixelShader = PS; }
    pass { ComputeShader = CS<4, 4, 1>; DispatchSizeX = 1; DispatchSizeY = 1; }
}
)"},
    {"functions_objects_and_precision", pixel_effect(R"(
texture2D tex { Width = 4; Height = 4; };
sampler2D samp { Texture = tex; };
uniform float3 tint = float3(1, 2, 3);
min16float half_it(min16float x) { return x * 0.5; }
float4 blur(sampler2D s, float2 uv, inout float weight) { weight += 1.0; return tex2D(s, uv) * weight; }
void split(float4 value, out float3 color, out float alpha) { color = value.rgb; alpha = value.a; }
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float w = 0.0;
    precise float p = uv.x * uv.y + 1.0;
    min16float h = half_it((min16float)uv.x);
    min16int small = (min16int)3;
    float3 color;
    float alpha;
    split(blur(samp, uv, w), color, alpha);
    return float4(color * tint + (float)h + (float)small + p, alpha);
}
)")},
    {"conditional_matrices", pixel_effect(R"(
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float2x2 m = float2x2(uv, uv.yx);
    int2x2 k = int2x2(1, 2, 3, 4);
    matrix<float, 1, 2> row = matrix<float, 1, 2>(uv);
    bool2 pick = uv > 0.5;
    float2x2 a = pick ? m : -m;
    int2x2 b = pick ? k : k * 2;
    matrix<float, 1, 2> c = uv.x > 0.5 ? row : row * 2;
    return float4(a[1], float2(b[0]) + c[0]);
}
)")},
    {"dynamic_indexes_into_values", pixel_effect(R"(
uniform int n;
uniform float4x4 um;
struct H { float arr[3]; float2x2 m; };
H make(float x) { H h; h.arr[0] = x; h.arr[1] = x * 2; h.arr[2] = 3; h.m = float2x2(x, 1, 2, 3); return h; }
float3 three(float x) { return float3(x, 1, 2); }
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float2x2 a = float2x2(uv, uv);
    int i = int(uv.x * 2);
    float4 r = (um * 1.0)[n] + (um + um)[i] + mul(um, um)[i] + transpose(um)[n];
    r.x += make(uv.x).arr[i] + make(uv.y).m[i][n] + three(uv.y)[i];
    r.xy += (a + a)[i] + transpose(a)[n] + mul(a, a)[i] + (int2x2(1, 2, 3, 4) * n)[i];
    return r;
}
)")},
    {"stores_through_chained_swizzles", pixel_effect(R"(
uniform int n;
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float4 v = float4(0.1, 0.2, 0.3, 0.4);
    v.zw.yx = float2(0.8, 0.9);
    v.wz.x = 2.0;
    v.wz.y += 2.0;
    v.xy[1] = 3.0;
    v.zyx[n] = 1.0;
    v.xyz.zy = uv;
    float f = 1;
    f.x = 2;
    float2x2 m = float2x2(1, 2, 3, 4);
    m._m01_m10.yx = uv;
    m._m11_m00[n] = 7;
    m[1].yx[n] = 8;
    int2x2 k = int2x2(1, 2, 3, 4);
    k._m01_m10.yx = int2(uv);
    k._m11_m00[n] = 7;
    matrix<float, 1, 3> r = matrix<float, 1, 3>(1, 2, 3);
    r._m02_m00 = uv;
    r._m01_m02[n] = 4;
    return v + f + float4(m[0] + r._m00_m01, float2(k[1]));
}
)")},
    {"conversions_between_shapes", pixel_effect(R"(
uniform float4 u4;
uniform float4x4 um;
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float2x2 m = float2x2(uv, uv.yx);
    matrix<float, 1, 4> row = matrix<float, 1, 4>(m);
    float2x2 back = float2x2(row);
    int2x2 whole = int2x2(row);
    int4 flat = int4(m);
    int numbers[2] = {1, 2};
    float converted[2] = numbers;
    return float4(m) + u4 * um + row + back[1].xyxy + float4(whole[0], flat.zw) + converted[1];
}
)")},
    {"array_initializer_items", pixel_effect(R"(
struct S { float a; };
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    float x = uv.x;
    int ia[2] = { 2.0 * position.x, 7 };
    uint ua[2] = { 7, uint(x) };
    int2 ia2[2] = { int2(1, 2), float2(x, 3.0) };
    float fa[2] = { int(x) * 2, 7 };
    float3 spread[2] = { x, uv.xyy };
    float2x2 matrices[2] = { float2x2(1, 2, 3, 4), float2x2(uv, uv) };
    S s;
    s.a = x;
    S structs[2] = { s, s };
    return ia[1] + ua[0] + ia2[1].x + fa[0] + spread[1].z + matrices[1][0].x + structs[1].a;
}
)")},
    {"bool_uniform_arrays", pixel_effect(R"(
uniform bool flags[3];
uniform bool2 pairs[2];
uniform bool2x2 grids[2];
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    bool all_flags[3] = flags;
    bool2 all_pairs[2] = pairs;
    bool2x2 all_grids[2] = grids;
    return all_flags[2] && all_pairs[1].y && all_grids[1]._m10 ? 1.0 : 0.0;
}
)")},
    {"pixel_operations_in_other_stages", R"(
texture2D tex { Width = 8; Height = 8; };
sampler2D smp { Texture = tex; };
texture2D written { Width = 8; Height = 8; Format = RGBA8; };
storage2D store { Texture = written; };
float4 shade(float2 uv) { return tex2D(smp, uv) + tex2D(smp, uv, int2(1, 0)) + ddx(uv).xyxy + fwidth(uv.x) + ddy_fine(uv.y); }
void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * 2.0 - 1.0, 0.0, 1.0) + shade(uv) * 0.0 + ddx(uv.x);
}
float4 PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return shade(uv); }
void CS(uint3 id : SV_DISPATCHTHREADID) { tex2Dstore(store, id.xy, shade(id.xy / 8.0)); }
technique T
{
    pass { VertexShader = VS; PixelShader = PS; }
    pass { ComputeShader = CS<8, 8>; DispatchSizeX = 1; DispatchSizeY = 1; }
}
)"},
    {"half_precision_inputs_of_two_pixel_shaders", R"(
void VS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * 2.0 - 1.0, 0.0, 1.0);
}
float4 Half(float4 position : SV_POSITION, min16float2 uv : TEXCOORD0) : SV_TARGET
{
    min16float2 k = uv * 2;
    return float4(k, 0, 1);
}
float4 Full(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET { return uv.xyxy; }
technique T { pass { VertexShader = VS; PixelShader = Half; } pass { VertexShader = VS; PixelShader = Full; } }
)"},
    {"builtins_of_any_width_and_point_size", R"(
void PointVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float size : SV_POINTSIZE)
{
    position = float4(0, 0, 0, 1);
    size = 4.0;
}
void NoPixelVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION)
{
    position = float4(float(id), 0, 0, 1);
}
float4 DepthPS(float2 position : SV_POSITION, out float depth : SV_DEPTH, bool front : SV_ISFRONTFACE) : SV_TARGET
{
    depth = front ? 0.5 : 0.25;
    return position.xyxy;
}
technique T
{
    pass { VertexShader = PointVS; PixelShader = DepthPS; PrimitiveTopology = POINTLIST; }
    pass { VertexShader = NoPixelVS; PixelShader = DepthPS; }
}
)"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// corpus_case. Without it a failing test would print the parameter as a dump of its raw bytes;
// with it the message shows just the name and leaves out the effect's source.
void PrintTo(const corpus_case &entry, std::ostream *out) { *out << entry.name; }

// Holds no state: compiling, splitting and validating happen in the test body, and the base class
// only supplies the row through GetParam.
class EffectCorpus : public testing::TestWithParam<corpus_case> {};

// Follows one row from text to checked binary: compile_effect parses it and fills a generator,
// entry_module extracts a separate module for each entry point, and validation_errors returns the
// validator's complaints, where an empty string means the module is valid. Splitting matters
// because an effect can mix stages: in stages_sharing_one_effect, CS uses a groupshared array that
// is legal only in compute, and PS uses discard, which is legal only in a pixel shader, yet each
// has to form a valid module alone.
TEST_P(EffectCorpus, EveryEntryPointPassesTheValidator) {
    const corpus_case &entry = GetParam();
    // Passing only the source leaves debug info, specialization constants and 16-bit types at
    // compile_effect's defaults; GeneratorOptions below switches them on in turn. The result stays
    // in a local for the whole loop because each module is produced from effect.generator.
    test::compiled_effect effect = test::compile_effect(entry.source);
    // Fatal, because the following lines dereference the generator and read a module that is only
    // meaningful after a successful parse. The messages collected on the way go into the failure
    // text.
    ASSERT_TRUE(effect.parsed) << effect.messages;
    // Without this check an effect that yields no entry points would pass, as the loop below would
    // run zero times.
    ASSERT_FALSE(effect.generator->module.entry_points.empty());
    // Takes the entry points from the module and not from the table, so a row need not list them,
    // and the vertex shader that pixel_effect adds is validated along with the row's own PS.
    for (const fx_entry_point &point : effect.generator->module.entry_points) {
        const std::string module = test::entry_module(*effect.generator, point.name);
        // An empty module ends the test here, since there would be nothing to validate or
        // disassemble; the name tells which entry point produced it.
        ASSERT_FALSE(module.empty()) << point.name;
        const std::string errors = test::validation_errors(module);
        // Non-fatal, so one bad entry point does not hide the errors of the next. The streamed
        // text, disassembly included, is evaluated only when the check fails, which keeps passing
        // rows cheap.
        EXPECT_TRUE(errors.empty()) << point.name << ":\n" << errors << "\n" << test::disassemble(module);
    }
}

// Each option changes what is written; the modules must stay valid under all of them.
TEST(GeneratorOptions, ModulesStayValid) {
    // This row gives all three options something to change: tint is a uniform with an initial
    // value, half_it uses min16float, and the named functions and variables feed the debug info.
    // The checks further down depend on its contents, such as tint being float3(1, 2, 3) and the
    // only uniform, so an edit to the row can require one here. The result of find_if is
    // dereferenced directly, which presumes that the table contains this name.
    const corpus_case &entry = *std::find_if(std::begin(corpus), std::end(corpus), [](const corpus_case &candidate) {
        // Both sides are C strings, so one is wrapped in std::string; comparing the pointers would
        // test addresses and not the text.
        return std::string(candidate.name) == "functions_objects_and_precision";
    });
    // The fields stand in the order in which compile_effect takes them after the source, and the
    // lists below are positional as well, so all three places have to change together.
    struct option_set {
        bool debug_info, spec_constants, sixteen_bit;
    };
    // One option is on in each round and the other two are off. Since the text checks compare both
    // ways, a round also proves that the other options' instructions stay out: the first expects
    // OpName and OpLine but neither OpSpecConstant nor Float16, the second only OpSpecConstant,
    // the third only Float16.
    for (const option_set options : {option_set{true, false, false}, option_set{false, true, false},
                                     option_set{false, false, true}}) {
        test::compiled_effect effect =
            test::compile_effect("#line 1 \"corpus.fx\"\n" + entry.source, options.debug_info, options.spec_constants,
                                 options.sixteen_bit);
        ASSERT_TRUE(effect.parsed) << effect.messages;
        for (const fx_entry_point &point : effect.generator->module.entry_points) {
            const std::string module = test::entry_module(*effect.generator, point.name);
            // Comparing with an empty string, rather than testing for emptiness, makes GoogleTest
            // print the validator's errors by itself; the name and the disassembly are added to
            // locate them.
            EXPECT_EQ(test::validation_errors(module), "") << point.name << "\n" << test::disassemble(module);
            // The checks below search this text for substrings, which avoids decoding binary
            // words. A pattern is only useful if it cannot turn up for a reason unrelated to its
            // option.
            const std::string text = test::disassemble(module);
            // Holds for both stages and in all three rounds: OpSource gives Unknown as the source
            // language with version 0, whatever the options are.
            EXPECT_NE(text.find("OpSource Unknown 0"), std::string::npos);
            // The pixel shader is the one that uses the constant and the 16-bit values.
            if (point.stage != fx_shader_stage::pixel)
                continue;
            // Written as an equality between found and switched on, the check fails both when
            // debug info is missing and when it is written unasked. OpMemberName does not contain
            // the pattern OpName, so struct member names alone would not satisfy it.
            EXPECT_EQ(text.find("OpName") != std::string::npos, options.debug_info);
            // OpLine ties instructions to a file and line, so it has to come and go with the same
            // option as the names.
            EXPECT_EQ(text.find("OpLine") != std::string::npos, options.debug_info);
            // The prefix also matches OpSpecConstantComposite and OpSpecConstantOp. With the
            // option off, tint has to remain an ordinary uniform and no such instruction may
            // appear.
            EXPECT_EQ(text.find("OpSpecConstant") != std::string::npos, options.spec_constants);
            // This matches the capability, printed as OpCapability Float16. The type itself is
            // printed as OpTypeFloat 16, with a space, and would not match. With the option off,
            // the min16float values have to be written without that capability.
            EXPECT_EQ(text.find("Float16") != std::string::npos, options.sixteen_bit);
        }
        // What follows reads the generator's own description of the effect rather than the SPIR-V
        // text, and holds only in the second round, where tint has moved out of the uniforms.
        if (!options.spec_constants)
            continue;
        // The float3 initial value becomes three scalar specialization constants.
        const std::vector<fx_uniform> &spec = effect.generator->module.spec_constants;
        // Fatal, since the loop indexes spec[0] to spec[2].
        ASSERT_EQ(spec.size(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            // All three keep the uniform's name, so the name alone does not identify one; it takes
            // the offset as well.
            EXPECT_EQ(spec[i].name, "tint");
            // The offset counts components here: it runs 0, 1, 2, while byte offsets would run 0,
            // 4, 8.
            EXPECT_EQ(spec[i].offset, i);
            // The size, by contrast, is in bytes: one 32-bit float and not the 12 bytes of the
            // whole vector.
            EXPECT_EQ(spec[i].size, 4u);
            // Each constant carries its own component in slot 0, so i = 2 expects 3.0 there and
            // not in slot 2. Exact comparison works because small whole numbers have exact float
            // representations.
            EXPECT_EQ(spec[i].value.slots[0].as_float, float(i + 1));
            // The type has to be split along with the value: rows drops from 3 to 1.
            EXPECT_EQ(spec[i].type.rows, 1u);
        }
        // tint is the effect's only uniform. Left in this list as well, it would be described
        // twice, once as specialization constants and once as uniform data.
        EXPECT_TRUE(effect.generator->module.uniforms.empty());
    }
}

// Works on the generator directly, with no effect parsed. A repeated request for a constant has to
// return the id already given out, and a request that differs in type or value has to get another.
// Ids are only comparable within one generator, which is why a single one serves the whole test.
TEST(Constants, EqualValuesOfOneTypeShareAnId) {
    std::unique_ptr<codegen> generator = new_spirv_generator(true, false, false, false, true);
    constant_value one;
    one.slots[0].as_int = 1;
    const fx_type int_type = make_type(fx_type::t_int);
    const uint32_t first = generator->make_constant(int_type, one);
    // The second identical request must find the existing constant; a new id here would mean that
    // the module collects one more copy for each use.
    EXPECT_EQ(generator->make_constant(int_type, one), first);
    // A copy that differs from int_type in its qualifiers alone, so a different id below could
    // only come from them.
    fx_type const_int = int_type;
    const_int.qualifiers = fx_type::q_const;
    EXPECT_EQ(generator->make_constant(const_int, one), first); // qualifiers do not matter
    // A SPIR-V constant has its result type built in, so the id of int 1 cannot stand in for float
    // 1. Sharing by value alone would hand a float expression an operand of the wrong type.
    EXPECT_NE(generator->make_filled_constant(make_type(fx_type::t_float), 1), first);
    // The sharper case of the two: int 1 and uint 1 have the same bits, 0x00000001, so nothing but
    // the type tells them apart.
    EXPECT_NE(generator->make_filled_constant(make_type(fx_type::t_uint), 1), first);
    // A vector constant is a composite in SPIR-V, so it needs an id of its own even though its
    // components equal the scalar above.
    const uint32_t vector = generator->make_filled_constant(make_type(fx_type::t_int, 3), 1);
    EXPECT_NE(vector, first);
    // Sharing has to cover composites as well as scalars.
    EXPECT_EQ(generator->make_filled_constant(make_type(fx_type::t_int, 3), 1), vector);

    // Array values differ in their elements, not only in their first slots.
    fx_type array_type = make_type(fx_type::t_float);
    // Turns the type into float[2]; the values below therefore need one entry in elements for each
    // of the two array items.
    array_type.array_length = 2;
    constant_value a, b;
    a.elements.resize(2);
    b.elements.resize(2);
    // The single difference between the two values sits in the second element. Their own slots are
    // not touched, so a comparison that looked at slots alone would take the arrays for equal.
    b.elements[1].slots[0].as_float = 2.0f;
    // If the ids matched, a use of the second array would read the contents of the first.
    EXPECT_NE(generator->make_constant(array_type, a), generator->make_constant(array_type, b));
}

// The last argument turns the row's name into the suffix, so a test is called, for example,
// Effects/EffectCorpus.EveryEntryPointPassesTheValidator/atomics and can be picked with
// --gtest_filter. The default suffix would be the row's index, which shifts when a row is
// inserted.
INSTANTIATE_TEST_SUITE_P(Effects, EffectCorpus, testing::ValuesIn(corpus),
                         [](const testing::TestParamInfo<corpus_case> &info) { return info.param.name; });

} // namespace
} // namespace fxlang
