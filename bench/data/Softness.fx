texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };
texture2D HalfTex { Width = BUFFER_WIDTH / 2; Height = BUFFER_HEIGHT / 2; Format = RGBA16F; };
sampler2D Half { Texture = HalfTex; };

void FullscreenVS(uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

float4 BlurPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    float4 sum = 0.0;
    [unroll] for (int y = -2; y <= 2; ++y)
        [unroll] for (int x = -2; x <= 2; ++x)
            sum += tex2D(BackBuffer, uv + float2(x, y) * float2(BUFFER_RCP_WIDTH, BUFFER_RCP_HEIGHT) * 2.0);
    return sum / 25.0;
}

float4 BlendPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return lerp(tex2D(BackBuffer, uv), tex2D(Half, uv), 0.35);
}

technique Softness
{
    pass { VertexShader = FullscreenVS; PixelShader = BlurPS; RenderTarget = HalfTex; }
    pass { VertexShader = FullscreenVS; PixelShader = BlendPS; }
}
