#pragma once

// An effect that fills most fields of the compiled module: textures with annotations, sampler
// states, a storage, uniforms with initial values (an array among them), a specialization-free
// uniform block, render targets, blending, stencil, a compute pass and used definitions.
inline const char* const CacheTestEffect = R"(
#ifndef CACHE_TEST_STRENGTH
#define CACHE_TEST_STRENGTH 2
#endif
uniform float Strength < ui_type = "slider"; ui_min = 0.0; ui_max = 4.0; ui_label = "Strength"; > = 1.5;
uniform float3 Tint < ui_type = "color"; > = float3(0.25, 0.5, 1.0);
uniform int Weights[3] = { 1, 2, 3 };
uniform float Timer < source = "timer"; >;

texture2D BackBufferTex : COLOR;
texture2D HalfTex < pooled = true; > { Width = BUFFER_WIDTH / 2; Height = BUFFER_HEIGHT / 2; Format = RGBA16F; MipLevels = 3; };
texture2D CountTex { Width = 8; Height = 8; Format = R32F; };

sampler2D BackBuffer { Texture = BackBufferTex; SRGBTexture = true; };
sampler2D Half { Texture = HalfTex; AddressU = MIRROR; AddressV = BORDER; MinFilter = POINT; MipLODBias = 0.5; MinLOD = 1.0; MaxLOD = 2.0; };
storage2D CountStorage { Texture = CountTex; MipLevel = 0; };

void FullscreenVS(uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD)
{
    uv = float2(id == 2 ? 2.0 : 0.0, id == 1 ? 2.0 : 0.0);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

float4 DownPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return tex2D(BackBuffer, uv) * Strength * CACHE_TEST_STRENGTH;
}

float4 TintPS(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target
{
    return tex2D(Half, uv) * float4(Tint, 1.0) + Weights[1] * Timer;
}

void CountCS(uint3 id : SV_DispatchThreadID)
{
    tex2Dstore(CountStorage, int2(id.xy), float4(id.x, 0.0, 0.0, 1.0));
}

technique CacheTest < ui_label = "Cache test"; ui_tooltip = "Fills the module"; >
{
    pass Down
    {
        VertexShader = FullscreenVS;
        PixelShader = DownPS;
        RenderTarget = HalfTex;
        ClearRenderTargets = true;
    }
    pass Count
    {
        ComputeShader = CountCS<8, 8>;
        DispatchSizeX = 1;
        DispatchSizeY = 1;
    }
    pass Tint
    {
        VertexShader = FullscreenVS;
        PixelShader = TintPS;
        SRGBWriteEnable = true;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
        BlendOpAlpha = MAX;
        RenderTargetWriteMask = 7;
        StencilEnable = true;
        StencilRef = 3;
        StencilFunc = EQUAL;
        StencilPass = REPLACE;
    }
}
)";
