// Full-screen passes behind and around the menus: shrink a picture, blur and tint it, lay the
// menu over an scRGB frame, and copy an scRGB picture to SDR. The program finds the technique
// and its five passes by order.

uniform float4 Step; // what each pass reads from it is given at the pass

texture2D InputTexture;
// Its states are not used: the program binds its own linear, clamped sampler.
sampler2D Input { Texture = InputTexture; };

float3 EncodeSrgb(float3 c)
{
    return c < 0.0031308 ? c * 12.92 : 1.055 * pow(c, 1.0 / 2.4) - 0.055;
}

float3 DecodeSrgb(float3 c)
{
    return c < 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

void vs(in uint id : SV_VertexID, out float4 position : SV_Position, out float2 uv : TEXCOORD0)
{
    uv = float2((id << 1) & 2, id & 2);
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

// Step.xy: a quarter texel of the target; Step.w: SDR white of an scRGB picture, else 0.
float4 shrink(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target
{
    float2 skew = float2(Step.x, -Step.y);
    float3 c = (tex2D(Input, uv + Step.xy).rgb + tex2D(Input, uv - Step.xy).rgb +
                tex2D(Input, uv + skew).rgb + tex2D(Input, uv - skew).rgb) * 0.25;
    // The same turn from scRGB to SDR that the capture makes.
    if (Step.w > 0)
        c = EncodeSrgb(saturate(c / Step.w));
    // Effects leave any alpha in the picture, which would show through the interface.
    return float4(c, 1.0);
}

// 25 taps Step.xy apart with a standard deviation of 4 taps: reaching three radii each way.
float3 Gaussian(float2 uv)
{
    float3 sum = 0.0;
    float weights = 0.0;
    for (int i = -12; i <= 12; ++i)
    {
        float weight = exp(-float(i * i) / 32.0);
        sum += tex2D(Input, uv + Step.xy * i).rgb * weight;
        weights += weight;
    }
    return sum / weights;
}

float4 blur(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target
{
    return float4(Gaussian(uv), 1.0);
}

// Step.z: saturation, 1 keeping the colours.
float4 tint(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target
{
    float3 c = Gaussian(uv);
    float luma = dot(c, float3(0.213, 0.715, 0.072));
    return float4(saturate(luma + (c - luma) * Step.z), 1.0);
}

// The menu was drawn by the interface in SDR over nothing, so its colours are premultiplied:
// they are decoded from sRGB and brought to SDR white (Step.x).
float4 menu(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target
{
    float4 d = tex2D(Input, uv);
    float3 c = DecodeSrgb(saturate(d.rgb / max(d.a, 0.0001)));
    return float4(c * Step.x * d.a, d.a);
}

// Copied at its own size, every pixel read at its middle, so filtering blends no neighbours.
float4 sdr(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target
{
    return float4(EncodeSrgb(saturate(tex2D(Input, uv).rgb / Step.w)), 1.0);
}

technique Backdrop
{
    pass { VertexShader = vs; PixelShader = shrink; }
    pass { VertexShader = vs; PixelShader = blur; }
    pass { VertexShader = vs; PixelShader = tint; }
    pass { VertexShader = vs; PixelShader = menu; }
    pass { VertexShader = vs; PixelShader = sdr; }
}
