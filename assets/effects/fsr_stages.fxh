// The upscaler's two stages. The first resamples the picture to the output size with a
// lanczos-like kernel that follows the local edge: stretched along it, narrowed across it,
// and clamped to the four nearest input pixels so that it cannot ring. The second sharpens
// the result with a five-tap cross whose negative lobe is as strong as it can be without
// leaving the range of the neighbourhood, and weaker where the centre looks like noise.

#if FSR_EASU_F
// One of the four input pixels nearest the sample point adds its luma gradient and how
// edge-like it is: 1 where luma runs one way across it, near 0 at a thin line or a peak.
void EasuGradient(inout float2 direction, inout float edge, float weight, float left,
                  float right, float up, float down, float centre)
{
    float acrossX = right - left;
    float acrossY = down - up;
    float edgeX = saturate(abs(acrossX) * SafeRcp(max(abs(right - centre), abs(centre - left))));
    float edgeY = saturate(abs(acrossY) * SafeRcp(max(abs(down - centre), abs(centre - up))));
    direction += float2(acrossX, acrossY) * weight;
    edge += (edgeX * edgeX + edgeY * edgeY) * weight;
}

// One input pixel at offset from the sample point, weighed in the frame of the edge.
void EasuTap(inout float3 colourSum, inout float weightSum, float2 offset, float2 direction,
             float2 stretch, float lobe, float clip, float3 colour)
{
    float2 v = float2(dot(offset, direction), dot(offset, float2(-direction.y, direction.x)));
    v *= stretch;
    float d2 = min(dot(v, v), clip);
    // A polynomial in place of lanczos(2): the base (25/16)(2/5 d2 - 1)^2 - 9/16 times a
    // window (lobe d2 - 1)^2 whose lobe narrows towards 1/4 on edges.
    float base = 0.4 * d2 - 1.0;
    float window = lobe * d2 - 1.0;
    float weight = (25.0 / 16.0 * base * base - 9.0 / 16.0) * window * window;
    colourSum += colour * weight;
    weightSum += weight;
}

// Taps around the sample point, with f the input pixel up and left of it:
//      b c
//    e f g h
//    i j k l
//      n o
// con0: input pixels per output pixel and the offset of output pixel 0; con1 to con3: the
// four gather points (b c; i j f e; k l h g; o n) from f, in normalised coordinates.
void FsrEasuF(out float3 pix, uint2 ip, uint4 con0, uint4 con1, uint4 con2, uint4 con3)
{
    float4 scale = UintsAsFloats(con0);
    float4 first = UintsAsFloats(con1);
    float4 sides = UintsAsFloats(con2);
    float4 below = UintsAsFloats(con3);
    float2 pp = float2(ip) * scale.xy + scale.zw;
    float2 fp = floor(pp);
    pp -= fp;

    float2 p0 = fp * first.xy + first.zw;
    float2 p1 = p0 + sides.xy;
    float2 p2 = p0 + sides.zw;
    float2 p3 = p0 + below.xy;
    // Gathers return (lower left, lower right, upper right, upper left).
    float4 r0 = FsrEasuRF(p0);
    float4 g0 = FsrEasuGF(p0);
    float4 b0 = FsrEasuBF(p0);
    float4 r1 = FsrEasuRF(p1);
    float4 g1 = FsrEasuGF(p1);
    float4 b1 = FsrEasuBF(p1);
    float4 r2 = FsrEasuRF(p2);
    float4 g2 = FsrEasuGF(p2);
    float4 b2 = FsrEasuBF(p2);
    float4 r3 = FsrEasuRF(p3);
    float4 g3 = FsrEasuGF(p3);
    float4 b3 = FsrEasuBF(p3);
    float4 l0 = Luma2(r0, g0, b0);
    float4 l1 = Luma2(r1, g1, b1);
    float4 l2 = Luma2(r2, g2, b2);
    float4 l3 = Luma2(r3, g3, b3);
    float bL = l0.x;
    float cL = l0.y;
    float iL = l1.x;
    float jL = l1.y;
    float fL = l1.z;
    float eL = l1.w;
    float kL = l2.x;
    float lL = l2.y;
    float hL = l2.z;
    float gL = l2.w;
    float oL = l3.z;
    float nL = l3.w;

    // The edge direction and strength at the sample point, bilinearly from f, g, j and k.
    float2 direction = 0.0;
    float edge = 0.0;
    EasuGradient(direction, edge, (1.0 - pp.x) * (1.0 - pp.y), eL, gL, bL, jL, fL);
    EasuGradient(direction, edge, pp.x * (1.0 - pp.y), fL, hL, cL, kL, gL);
    EasuGradient(direction, edge, (1.0 - pp.x) * pp.y, iL, kL, fL, nL, jL);
    EasuGradient(direction, edge, pp.x * pp.y, jL, lL, gL, oL, kL);

    float length2 = dot(direction, direction);
    bool flat = length2 < 1.0 / 32768.0;
    direction = flat ? float2(1.0, 0.0) : direction * rsqrt(length2);
    edge *= 0.5;
    edge *= edge;
    // 1 on the axes, up to sqrt(2) on diagonals, where the kernel reaches further along.
    float diagonal = 1.0 / max(abs(direction.x), abs(direction.y));
    float2 stretch = float2(1.0 + (diagonal - 1.0) * edge, 1.0 - 0.5 * edge);
    float lobe = 0.5 + ((1.0 / 4.0 - 0.04) - 0.5) * edge;
    float clip = 1.0 / lobe;

    float3 f = float3(r1.z, g1.z, b1.z);
    float3 g = float3(r2.w, g2.w, b2.w);
    float3 j = float3(r1.y, g1.y, b1.y);
    float3 k = float3(r2.x, g2.x, b2.x);
    float3 sum = 0.0;
    float weights = 0.0;
    EasuTap(sum, weights, float2(0.0, -1.0) - pp, direction, stretch, lobe, clip, float3(r0.x, g0.x, b0.x));
    EasuTap(sum, weights, float2(1.0, -1.0) - pp, direction, stretch, lobe, clip, float3(r0.y, g0.y, b0.y));
    EasuTap(sum, weights, float2(-1.0, 1.0) - pp, direction, stretch, lobe, clip, float3(r1.x, g1.x, b1.x));
    EasuTap(sum, weights, float2(0.0, 1.0) - pp, direction, stretch, lobe, clip, j);
    EasuTap(sum, weights, float2(0.0, 0.0) - pp, direction, stretch, lobe, clip, f);
    EasuTap(sum, weights, float2(-1.0, 0.0) - pp, direction, stretch, lobe, clip, float3(r1.w, g1.w, b1.w));
    EasuTap(sum, weights, float2(1.0, 1.0) - pp, direction, stretch, lobe, clip, k);
    EasuTap(sum, weights, float2(2.0, 1.0) - pp, direction, stretch, lobe, clip, float3(r2.y, g2.y, b2.y));
    EasuTap(sum, weights, float2(2.0, 0.0) - pp, direction, stretch, lobe, clip, float3(r2.z, g2.z, b2.z));
    EasuTap(sum, weights, float2(1.0, 0.0) - pp, direction, stretch, lobe, clip, g);
    EasuTap(sum, weights, float2(1.0, 2.0) - pp, direction, stretch, lobe, clip, float3(r3.z, g3.z, b3.z));
    EasuTap(sum, weights, float2(0.0, 2.0) - pp, direction, stretch, lobe, clip, float3(r3.w, g3.w, b3.w));

    // No ringing: the result stays within the four nearest input pixels.
    float3 lowest = min(min(f, g), min(j, k));
    float3 highest = max(max(f, g), max(j, k));
    pix = min(highest, max(lowest, sum / weights));
}
#endif

#if FSR_RCAS_F
// The strongest negative lobe allowed; beyond it the cross would ring visibly.
#define RCAS_LIMIT (0.25 - 1.0 / 16.0)

// con.x: the sharpness, 1 the most, halving per stop less.
void FsrRcasF(out float r, out float g, out float b, uint2 ip, uint4 con)
{
    int2 at = int2(ip);
    float4 up4 = FsrRcasLoadF(at + int2(0, -1));
    float4 left4 = FsrRcasLoadF(at + int2(-1, 0));
    float4 centre4 = FsrRcasLoadF(at);
    float4 right4 = FsrRcasLoadF(at + int2(1, 0));
    float4 down4 = FsrRcasLoadF(at + int2(0, 1));
    FsrRcasInputF(up4.r, up4.g, up4.b);
    FsrRcasInputF(left4.r, left4.g, left4.b);
    FsrRcasInputF(centre4.r, centre4.g, centre4.b);
    FsrRcasInputF(right4.r, right4.g, right4.b);
    FsrRcasInputF(down4.r, down4.g, down4.b);
    float3 up = up4.rgb;
    float3 left = left4.rgb;
    float3 centre = centre4.rgb;
    float3 right = right4.rgb;
    float3 down = down4.rgb;

    // A centre that stands out from the average of its cross by much of the cross's range
    // is more likely noise: it is sharpened half as much.
    float upL = Luma2(up);
    float leftL = Luma2(left);
    float centreL = Luma2(centre);
    float rightL = Luma2(right);
    float downL = Luma2(down);
    float spread = max(Max3(upL, leftL, rightL), max(downL, centreL)) -
                   min(Min3(upL, leftL, rightL), min(downL, centreL));
    float noise = saturate(abs(0.25 * (upL + leftL + rightL + downL) - centreL) * SafeRcp(spread));
    noise = 1.0 - 0.5 * noise;

    // Per channel, the negative lobe at which the result would just reach 0 from the lowest
    // neighbour or 1 from the highest; the weakest of them holds for all channels.
    float3 lowest = min(Min3(up, left, right), down);
    float3 highest = max(Max3(up, left, right), down);
    float3 toZero = lowest / max(4.0 * highest, 1.0 / 65536.0);
    float3 toOne = (1.0 - highest) / min(4.0 * lowest - 4.0, -1.0 / 65536.0);
    float lobe = max(-RCAS_LIMIT, min(MaxOf(max(-toZero, toOne)), 0.0)) * asfloat(con.x);
    lobe *= noise;

    float3 result = (lobe * (up + left + right + down) + centre) / (4.0 * lobe + 1.0);
    r = result.r;
    g = result.g;
    b = result.b;
}
#endif
