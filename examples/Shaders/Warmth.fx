// Warms the picture's colours and darkens its corners.

uniform float Warmth < ui_type = "slider"; ui_min = 0.0; ui_max = 1.0; ui_label = "Warmth"; > = 0.3;
uniform float Vignette < ui_type = "slider"; ui_min = 0.0; ui_max = 1.0; ui_label = "Dark corners"; > = 0.5;

texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };

void FullscreenVS(uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

float4 WarmthPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    float3 color = tex2D(BackBuffer, uv).rgb;
    color = saturate(color + float3(0.12, 0.04, -0.10) * Warmth);
    const float2 centre = uv - 0.5;
    color *= saturate(1.0 - Vignette * dot(centre, centre) * 2.0);
    return float4(color, 1.0);
}

technique Warmth < ui_label = "Warmth and dark corners"; >
{
    pass
    {
        VertexShader = FullscreenVS;
        PixelShader = WarmthPS;
    }
}
