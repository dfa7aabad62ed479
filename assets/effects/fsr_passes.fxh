void vs(in uint id : SV_VertexID, out float4 position : SV_Position)
{
    float2 at = float2((id << 1) & 2, id & 2);
    position = float4(at.x * 2.0 - 1.0, at.y * -2.0 + 1.0, 0.0, 1.0);
}

float4 easu(float4 position : SV_Position) : SV_Target
{
    float3 colour;
    FsrEasuF(colour, uint2(position.xy), Con0, Con1, Con2, Con3);
    return float4(colour, 1.0);
}

float4 rcas(float4 position : SV_Position) : SV_Target
{
    float r;
    float g;
    float b;
    FsrRcasF(r, g, b, uint2(position.xy), Con0);
#if CORVANTA_HDR
    float3 c = float3(r, g, b);
    return float4(c * abs(c) * 125.0, 1.0);
#else
    return float4(r, g, b, 1.0);
#endif
}

technique FSR
{
    pass { VertexShader = vs; PixelShader = easu; }
    pass { VertexShader = vs; PixelShader = rcas; }
}
