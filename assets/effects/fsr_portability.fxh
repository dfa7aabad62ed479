// Small helpers of the upscaler's two stages, written for the effect language.

float Min3(float a, float b, float c)
{
    return min(a, min(b, c));
}

float Max3(float a, float b, float c)
{
    return max(a, max(b, c));
}

float3 Min3(float3 a, float3 b, float3 c)
{
    return min(a, min(b, c));
}

float3 Max3(float3 a, float3 b, float3 c)
{
    return max(a, max(b, c));
}

float MaxOf(float3 c)
{
    return Max3(c.r, c.g, c.b);
}

// Luma the way both stages weigh it: green once, red and blue half each (twice the usual scale,
// which cancels out in every ratio taken of it).
float Luma2(float3 c)
{
    return c.g + 0.5 * (c.r + c.b);
}

float4 Luma2(float4 r, float4 g, float4 b)
{
    return g + 0.5 * (r + b);
}

// A reciprocal that stays finite at 0.
float SafeRcp(float x)
{
    return 1.0 / max(x, 1.0 / 65536.0);
}

float2 UintsAsFloats(uint2 bits)
{
    return asfloat(bits);
}

float4 UintsAsFloats(uint4 bits)
{
    return asfloat(bits);
}
