// Constants of the two stages (float bit patterns), set by the program per stage.
uniform uint4 Con0;
uniform uint4 Con1;
uniform uint4 Con2;
uniform uint4 Con3;

texture2D InputTexture;
// The picture of the stage is bound to this sampler at run time.
sampler2D Input { Texture = InputTexture; };

#define FSR_EASU_F 1
#define FSR_RCAS_F 1

#if CORVANTA_HDR
// scRGB is linear with 80 nits at 1.0, so 125 is 10,000 nits. The square root keeps the
// stages' ratios as they are in SDR and the sign keeps colours outside sRGB.
float4 EncodeHdr(float4 c)
{
    float4 share = clamp(c / 125.0, -1.0, 1.0);
    return sign(share) * sqrt(abs(share));
}
#else
float4 EncodeHdr(float4 c)
{
    return c;
}
#endif

float4 FsrEasuRF(float2 p)
{
    return EncodeHdr(tex2DgatherR(Input, p));
}

float4 FsrEasuGF(float2 p)
{
    return EncodeHdr(tex2DgatherG(Input, p));
}

float4 FsrEasuBF(float2 p)
{
    return EncodeHdr(tex2DgatherB(Input, p));
}

// Clamped to the picture: a read outside an image is undefined.
float4 FsrRcasLoadF(int2 p)
{
    return tex2Dfetch(Input, clamp(p, int2(0, 0), tex2Dsize(Input, 0) - 1));
}

void FsrRcasInputF(inout float r, inout float g, inout float b)
{
}
