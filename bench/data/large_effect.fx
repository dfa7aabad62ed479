// A large effect for measuring compile speed: many uniforms, objects, helpers,
// techniques and passes, in the shapes real effects use.

#define PIXEL_SIZE float2(1.0 / 1920.0, 1.0 / 1080.0)
#define SAMPLE_COUNT 8

texture2D BackBufferTex : COLOR;
sampler2D BackBuffer { Texture = BackBufferTex; };

texture2D Buffer0Tex { Width = 256; Height = 256; Format = R16F; MipLevels = 1; };
sampler2D Buffer0 { Texture = Buffer0Tex; AddressU = CLAMP; MinFilter = LINEAR; };
texture2D Buffer1Tex { Width = 512; Height = 512; Format = RGB10A2; MipLevels = 2; };
sampler2D Buffer1 { Texture = Buffer1Tex; AddressU = CLAMP; MinFilter = POINT; };
texture2D Buffer2Tex { Width = 1024; Height = 1024; Format = R32F; MipLevels = 3; };
sampler2D Buffer2 { Texture = Buffer2Tex; AddressU = CLAMP; MinFilter = LINEAR; };
texture2D Buffer3Tex { Width = 256; Height = 256; Format = R32F; MipLevels = 4; };
sampler2D Buffer3 { Texture = Buffer3Tex; AddressU = CLAMP; MinFilter = POINT; };
texture2D Buffer4Tex { Width = 512; Height = 512; Format = RGBA8; MipLevels = 1; };
sampler2D Buffer4 { Texture = Buffer4Tex; AddressU = CLAMP; MinFilter = LINEAR; };
texture2D Buffer5Tex { Width = 1024; Height = 1024; Format = RG16F; MipLevels = 2; };
sampler2D Buffer5 { Texture = Buffer5Tex; AddressU = CLAMP; MinFilter = POINT; };
texture2D Buffer6Tex { Width = 256; Height = 256; Format = RGBA8; MipLevels = 3; };
sampler2D Buffer6 { Texture = Buffer6Tex; AddressU = MIRROR; MinFilter = LINEAR; };
texture2D Buffer7Tex { Width = 512; Height = 512; Format = RGBA8; MipLevels = 4; };
sampler2D Buffer7 { Texture = Buffer7Tex; AddressU = MIRROR; MinFilter = POINT; };
texture2D Buffer8Tex { Width = 1024; Height = 1024; Format = RGBA16F; MipLevels = 1; };
sampler2D Buffer8 { Texture = Buffer8Tex; AddressU = MIRROR; MinFilter = POINT; };
texture2D Buffer9Tex { Width = 256; Height = 256; Format = R32F; MipLevels = 2; };
sampler2D Buffer9 { Texture = Buffer9Tex; AddressU = MIRROR; MinFilter = LINEAR; };
texture2D Buffer10Tex { Width = 512; Height = 512; Format = RGBA8; MipLevels = 3; };
sampler2D Buffer10 { Texture = Buffer10Tex; AddressU = CLAMP; MinFilter = POINT; };
texture2D Buffer11Tex { Width = 1024; Height = 1024; Format = R32F; MipLevels = 4; };
sampler2D Buffer11 { Texture = Buffer11Tex; AddressU = CLAMP; MinFilter = LINEAR; };
texture2D Buffer12Tex { Width = 256; Height = 256; Format = RG16F; MipLevels = 1; };
sampler2D Buffer12 { Texture = Buffer12Tex; AddressU = CLAMP; MinFilter = POINT; };
texture2D Buffer13Tex { Width = 512; Height = 512; Format = R32F; MipLevels = 2; };
sampler2D Buffer13 { Texture = Buffer13Tex; AddressU = WRAP; MinFilter = POINT; };
texture2D Buffer14Tex { Width = 1024; Height = 1024; Format = RGBA8; MipLevels = 3; };
sampler2D Buffer14 { Texture = Buffer14Tex; AddressU = MIRROR; MinFilter = POINT; };
texture2D Buffer15Tex { Width = 256; Height = 256; Format = R16F; MipLevels = 4; };
sampler2D Buffer15 { Texture = Buffer15Tex; AddressU = CLAMP; MinFilter = POINT; };
texture2D Buffer16Tex { Width = 512; Height = 512; Format = R32F; MipLevels = 1; };
sampler2D Buffer16 { Texture = Buffer16Tex; AddressU = CLAMP; MinFilter = POINT; };
texture2D Buffer17Tex { Width = 1024; Height = 1024; Format = RG16F; MipLevels = 2; };
sampler2D Buffer17 { Texture = Buffer17Tex; AddressU = MIRROR; MinFilter = LINEAR; };
texture2D Buffer18Tex { Width = 256; Height = 256; Format = R16F; MipLevels = 3; };
sampler2D Buffer18 { Texture = Buffer18Tex; AddressU = WRAP; MinFilter = LINEAR; };
texture2D Buffer19Tex { Width = 512; Height = 512; Format = R16F; MipLevels = 4; };
sampler2D Buffer19 { Texture = Buffer19Tex; AddressU = WRAP; MinFilter = POINT; };
texture2D Buffer20Tex { Width = 1024; Height = 1024; Format = RGBA16F; MipLevels = 1; };
sampler2D Buffer20 { Texture = Buffer20Tex; AddressU = MIRROR; MinFilter = POINT; };
texture2D Buffer21Tex { Width = 256; Height = 256; Format = RGBA8; MipLevels = 2; };
sampler2D Buffer21 { Texture = Buffer21Tex; AddressU = MIRROR; MinFilter = LINEAR; };
texture2D Buffer22Tex { Width = 512; Height = 512; Format = R32F; MipLevels = 3; };
sampler2D Buffer22 { Texture = Buffer22Tex; AddressU = WRAP; MinFilter = LINEAR; };
texture2D Buffer23Tex { Width = 1024; Height = 1024; Format = RGB10A2; MipLevels = 4; };
sampler2D Buffer23 { Texture = Buffer23Tex; AddressU = WRAP; MinFilter = LINEAR; };
texture2D StorageTex { Width = 512; Height = 512; Format = R32F; };
storage2D<float> StorageOut { Texture = StorageTex; };
texture2D CounterTex { Width = 16; Height = 16; Format = R32U; };
storage2D<uint> Counters { Texture = CounterTex; };

uniform float Strength0 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 0"; > = 1.218;
uniform float3 Tint1 < ui_type = "color"; > = float3(0.07, 0.51, 0.16);
uniform int Mode2 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable3 = true;
uniform float4x4 Transform4;
uniform float Strength5 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 5"; > = 0.684;
uniform float3 Tint6 < ui_type = "color"; > = float3(0.93, 0.42, 0.96);
uniform int Mode7 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable8 = false;
uniform float4x4 Transform9;
uniform float Strength10 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 10"; > = 0.155;
uniform float3 Tint11 < ui_type = "color"; > = float3(0.56, 0.79, 0.82);
uniform int Mode12 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable13 = true;
uniform float4x4 Transform14;
uniform float Strength15 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 15"; > = 0.680;
uniform float3 Tint16 < ui_type = "color"; > = float3(0.35, 0.50, 0.80);
uniform int Mode17 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable18 = false;
uniform float4x4 Transform19;
uniform float Strength20 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 20"; > = 0.138;
uniform float3 Tint21 < ui_type = "color"; > = float3(0.09, 0.27, 0.70);
uniform int Mode22 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable23 = true;
uniform float4x4 Transform24;
uniform float Strength25 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 25"; > = 0.130;
uniform float3 Tint26 < ui_type = "color"; > = float3(0.73, 0.31, 0.58);
uniform int Mode27 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable28 = false;
uniform float4x4 Transform29;
uniform float Strength30 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 30"; > = 1.362;
uniform float3 Tint31 < ui_type = "color"; > = float3(0.45, 0.72, 0.89);
uniform int Mode32 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable33 = true;
uniform float4x4 Transform34;
uniform float Strength35 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 35"; > = 0.694;
uniform float3 Tint36 < ui_type = "color"; > = float3(0.94, 0.36, 0.61);
uniform int Mode37 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable38 = false;
uniform float4x4 Transform39;
uniform float Strength40 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 40"; > = 0.987;
uniform float3 Tint41 < ui_type = "color"; > = float3(0.22, 0.29, 0.74);
uniform int Mode42 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable43 = true;
uniform float4x4 Transform44;
uniform float Strength45 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 45"; > = 0.796;
uniform float3 Tint46 < ui_type = "color"; > = float3(0.92, 0.50, 0.17);
uniform int Mode47 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable48 = false;
uniform float4x4 Transform49;
uniform float Strength50 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 50"; > = 0.803;
uniform float3 Tint51 < ui_type = "color"; > = float3(0.28, 0.14, 0.43);
uniform int Mode52 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable53 = true;
uniform float4x4 Transform54;
uniform float Strength55 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 55"; > = 1.100;
uniform float3 Tint56 < ui_type = "color"; > = float3(0.71, 0.99, 0.68);
uniform int Mode57 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable58 = false;
uniform float4x4 Transform59;
uniform float Strength60 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 60"; > = 0.761;
uniform float3 Tint61 < ui_type = "color"; > = float3(0.23, 0.08, 0.15);
uniform int Mode62 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable63 = true;
uniform float4x4 Transform64;
uniform float Strength65 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 65"; > = 1.317;
uniform float3 Tint66 < ui_type = "color"; > = float3(0.01, 0.83, 0.18);
uniform int Mode67 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable68 = false;
uniform float4x4 Transform69;
uniform float Strength70 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 70"; > = 0.564;
uniform float3 Tint71 < ui_type = "color"; > = float3(0.15, 0.53, 0.61);
uniform int Mode72 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable73 = true;
uniform float4x4 Transform74;
uniform float Strength75 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 75"; > = 0.637;
uniform float3 Tint76 < ui_type = "color"; > = float3(0.13, 0.86, 0.95);
uniform int Mode77 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable78 = false;
uniform float4x4 Transform79;
uniform float Strength80 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 80"; > = 1.310;
uniform float3 Tint81 < ui_type = "color"; > = float3(0.74, 0.46, 0.87);
uniform int Mode82 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable83 = true;
uniform float4x4 Transform84;
uniform float Strength85 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 85"; > = 1.904;
uniform float3 Tint86 < ui_type = "color"; > = float3(0.68, 0.56, 0.40);
uniform int Mode87 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable88 = false;
uniform float4x4 Transform89;
uniform float Strength90 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 90"; > = 0.788;
uniform float3 Tint91 < ui_type = "color"; > = float3(0.48, 0.40, 0.19);
uniform int Mode92 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable93 = true;
uniform float4x4 Transform94;
uniform float Strength95 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 95"; > = 1.969;
uniform float3 Tint96 < ui_type = "color"; > = float3(0.44, 0.11, 0.60);
uniform int Mode97 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable98 = false;
uniform float4x4 Transform99;
uniform float Strength100 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 100"; > = 0.205;
uniform float3 Tint101 < ui_type = "color"; > = float3(0.57, 0.54, 0.95);
uniform int Mode102 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable103 = true;
uniform float4x4 Transform104;
uniform float Strength105 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 105"; > = 1.227;
uniform float3 Tint106 < ui_type = "color"; > = float3(0.07, 0.21, 0.38);
uniform int Mode107 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 2;
uniform bool Enable108 = false;
uniform float4x4 Transform109;
uniform float Strength110 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 110"; > = 1.269;
uniform float3 Tint111 < ui_type = "color"; > = float3(0.96, 0.60, 0.47);
uniform int Mode112 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 1;
uniform bool Enable113 = true;
uniform float4x4 Transform114;
uniform float Strength115 < ui_type = "slider"; ui_min = 0.0; ui_max = 2.0; ui_label = "Strength 115"; > = 0.231;
uniform float3 Tint116 < ui_type = "color"; > = float3(0.49, 0.98, 0.48);
uniform int Mode117 < ui_type = "combo"; ui_items = "Off\0Soft\0Hard\0"; > = 0;
uniform bool Enable118 = false;
uniform float4x4 Transform119;
uniform float Timer < source = "timer"; >;
uniform int FrameCount < source = "framecount"; >;

struct Surface { float3 color; float luma; float2 uv; };
struct Varyings { float4 position : SV_POSITION; float2 uv : TEXCOORD0; float4 extra : TEXCOORD1; };

float Luma(float3 c) { return dot(c, float3(0.2126, 0.7152, 0.0722)); }
float3 ToLinear(float3 c) { return pow(abs(c), 2.2); }
float3 ToGamma(float3 c) { return pow(abs(c), 1.0 / 2.2); }
float Hash(float2 p) { return frac(sin(dot(p, float2(12.9898, 78.233))) * 43758.5453); }
Surface MakeSurface(float2 uv)
{
    Surface s;
    s.color = tex2D(BackBuffer, uv).rgb;
    s.luma = Luma(s.color);
    s.uv = uv;
    return s;
}

void PostProcessVS(uint id : SV_VERTEXID, out float4 position : SV_POSITION, out float2 uv : TEXCOORD0)
{
    uv.x = (id == 2) ? 2.0 : 0.0;
    uv.y = (id == 1) ? 2.0 : 0.0;
    position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

Varyings ExtraVS(uint id : SV_VERTEXID)
{
    Varyings v;
    PostProcessVS(id, v.position, v.uv);
    v.extra = float4(v.uv * 2.0, Timer * 0.001, 1.0);
    return v;
}

float3 Blur0(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade1(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen2(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform3Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise4(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap5(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur6(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade7(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen8(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform9Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise10(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap11(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur12(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength60;
}

float3 Grade13(float3 color)
{
    float3 c = ToLinear(color) * Tint66;
    float luma = Luma(c);
    switch (Mode67)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable68)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen14(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength70, 1.0);
}

float3 Transform15Color(float3 color, float2 uv)
{
    float4 p = mul(Transform79, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise16(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap17(float3 x, out float exposure)
{
    exposure = exp2(Strength85 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur18(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength90;
}

float3 Grade19(float3 color)
{
    float3 c = ToLinear(color) * Tint96;
    float luma = Luma(c);
    switch (Mode97)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable98)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen20(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength100, 1.0);
}

float3 Transform21Color(float3 color, float2 uv)
{
    float4 p = mul(Transform109, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise22(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap23(float3 x, out float exposure)
{
    exposure = exp2(Strength115 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur24(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade25(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen26(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform27Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise28(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap29(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur30(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade31(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen32(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform33Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise34(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap35(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur36(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength60;
}

float3 Grade37(float3 color)
{
    float3 c = ToLinear(color) * Tint66;
    float luma = Luma(c);
    switch (Mode67)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable68)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen38(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength70, 1.0);
}

float3 Transform39Color(float3 color, float2 uv)
{
    float4 p = mul(Transform79, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise40(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap41(float3 x, out float exposure)
{
    exposure = exp2(Strength85 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur42(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength90;
}

float3 Grade43(float3 color)
{
    float3 c = ToLinear(color) * Tint96;
    float luma = Luma(c);
    switch (Mode97)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable98)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen44(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength100, 1.0);
}

float3 Transform45Color(float3 color, float2 uv)
{
    float4 p = mul(Transform109, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise46(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap47(float3 x, out float exposure)
{
    exposure = exp2(Strength115 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur48(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade49(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen50(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform51Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise52(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap53(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur54(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade55(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen56(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform57Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise58(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap59(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur60(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade61(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen62(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform63Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise64(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap65(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur66(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade67(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen68(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform69Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise70(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap71(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur72(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength60;
}

float3 Grade73(float3 color)
{
    float3 c = ToLinear(color) * Tint66;
    float luma = Luma(c);
    switch (Mode67)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable68)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen74(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength70, 1.0);
}

float3 Transform75Color(float3 color, float2 uv)
{
    float4 p = mul(Transform79, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise76(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap77(float3 x, out float exposure)
{
    exposure = exp2(Strength85 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur78(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength90;
}

float3 Grade79(float3 color)
{
    float3 c = ToLinear(color) * Tint96;
    float luma = Luma(c);
    switch (Mode97)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable98)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen80(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength100, 1.0);
}

float3 Transform81Color(float3 color, float2 uv)
{
    float4 p = mul(Transform109, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise82(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap83(float3 x, out float exposure)
{
    exposure = exp2(Strength115 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur84(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade85(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen86(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform87Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise88(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap89(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur90(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade91(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen92(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform93Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise94(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap95(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur96(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength60;
}

float3 Grade97(float3 color)
{
    float3 c = ToLinear(color) * Tint66;
    float luma = Luma(c);
    switch (Mode67)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable68)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen98(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength70, 1.0);
}

float3 Transform99Color(float3 color, float2 uv)
{
    float4 p = mul(Transform79, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise100(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap101(float3 x, out float exposure)
{
    exposure = exp2(Strength85 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur102(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength90;
}

float3 Grade103(float3 color)
{
    float3 c = ToLinear(color) * Tint96;
    float luma = Luma(c);
    switch (Mode97)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable98)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen104(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength100, 1.0);
}

float3 Transform105Color(float3 color, float2 uv)
{
    float4 p = mul(Transform109, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise106(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap107(float3 x, out float exposure)
{
    exposure = exp2(Strength115 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur108(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade109(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen110(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform111Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise112(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap113(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur114(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade115(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen116(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform117Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise118(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap119(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur120(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade121(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen122(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform123Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise124(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap125(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur126(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade127(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen128(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform129Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise130(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap131(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur132(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength60;
}

float3 Grade133(float3 color)
{
    float3 c = ToLinear(color) * Tint66;
    float luma = Luma(c);
    switch (Mode67)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable68)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen134(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength70, 1.0);
}

float3 Transform135Color(float3 color, float2 uv)
{
    float4 p = mul(Transform79, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise136(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap137(float3 x, out float exposure)
{
    exposure = exp2(Strength85 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur138(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength90;
}

float3 Grade139(float3 color)
{
    float3 c = ToLinear(color) * Tint96;
    float luma = Luma(c);
    switch (Mode97)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable98)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen140(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength100, 1.0);
}

float3 Transform141Color(float3 color, float2 uv)
{
    float4 p = mul(Transform109, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise142(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap143(float3 x, out float exposure)
{
    exposure = exp2(Strength115 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur144(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade145(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen146(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform147Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise148(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap149(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur150(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade151(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen152(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform153Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise154(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap155(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur156(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength60;
}

float3 Grade157(float3 color)
{
    float3 c = ToLinear(color) * Tint66;
    float luma = Luma(c);
    switch (Mode67)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable68)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen158(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength70, 1.0);
}

float3 Transform159Color(float3 color, float2 uv)
{
    float4 p = mul(Transform79, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise160(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap161(float3 x, out float exposure)
{
    exposure = exp2(Strength85 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur162(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength90;
}

float3 Grade163(float3 color)
{
    float3 c = ToLinear(color) * Tint96;
    float luma = Luma(c);
    switch (Mode97)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable98)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen164(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength100, 1.0);
}

float3 Transform165Color(float3 color, float2 uv)
{
    float4 p = mul(Transform109, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise166(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap167(float3 x, out float exposure)
{
    exposure = exp2(Strength115 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur168(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength0;
}

float3 Grade169(float3 color)
{
    float3 c = ToLinear(color) * Tint6;
    float luma = Luma(c);
    switch (Mode7)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable8)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen170(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength10, 1.0);
}

float3 Transform171Color(float3 color, float2 uv)
{
    float4 p = mul(Transform19, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise172(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap173(float3 x, out float exposure)
{
    exposure = exp2(Strength25 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float3 Blur174(sampler2D source, float2 uv, float2 direction)
{
    float3 sum = tex2D(source, uv).rgb * 0.227;
    const float weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * PIXEL_SIZE * k;
        sum += tex2D(source, uv + offset).rgb * weights[k - 1];
        sum += tex2D(source, uv - offset).rgb * weights[k - 1];
    }
    return sum * Strength30;
}

float3 Grade175(float3 color)
{
    float3 c = ToLinear(color) * Tint36;
    float luma = Luma(c);
    switch (Mode37)
    {
    case 0:
        c = lerp(luma.xxx, c, 0.5);
        break;
    case 1:
    case 2:
        c = saturate(c * 1.2 - 0.1);
        break;
    default:
        c = 1.0 - c;
        break;
    }
    if (Enable38)
        c = smoothstep(0.0, 1.0, c);
    return ToGamma(c);
}

float4 Sharpen176(float2 uv)
{
    float3 center = tex2D(BackBuffer, uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += tex2Dlod(BackBuffer, float4(uv + float2(x, y) * PIXEL_SIZE, 0.0, 0.0)).rgb;
        }
    float3 detail = center - neighbours / 8.0;
    float amount = clamp(Luma(abs(detail)) * 4.0, 0.0, 1.0);
    return float4(center + detail * amount * Strength40, 1.0);
}

float3 Transform177Color(float3 color, float2 uv)
{
    float4 p = mul(Transform49, float4(color, 1.0));
    float3x3 m = float3x3(p.xyz, color.zxy, float3(uv, 1.0));
    float3 r = mul(color, m) + mul(m, color.yzx);
    return lerp(color, normalize(r + 1e-4), 0.25) + determinant(m) * 1e-3;
}

float Noise178(float2 uv, int octaves)
{
    float value = 0.0;
    float amplitude = 0.5;
    int octave = 0;
    while (octave < octaves)
    {
        float2 cell = floor(uv);
        float2 f = frac(uv);
        float a = Hash(cell);
        float b = Hash(cell + float2(1, 0));
        float c = Hash(cell + float2(0, 1));
        float d = Hash(cell + float2(1, 1));
        float2 u = f * f * (3.0 - 2.0 * f);
        value += amplitude * lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
        uv *= 2.0;
        amplitude *= 0.5;
        octave++;
    }
    return value;
}

float3 Tonemap179(float3 x, out float exposure)
{
    exposure = exp2(Strength55 - 1.0);
    x *= exposure;
    const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
    float3 mapped = saturate((x * (a * x + b)) / (x * (c * x + d) + e));
    return any(isnan(mapped)) ? 0.0 : mapped;
}

float4 Pass0PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur0(Buffer0, uv, float2(1.0, 0.0));
    color = Grade1(color);
    color = lerp(color, Sharpen2(uv).rgb, 0.5);
    color = Transform3Color(color, uv);
    float exposure;
    color = Tonemap5(color + Noise4(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra0PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur0(Buffer1, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer2, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass1PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur6(Buffer1, uv, float2(1.0, 0.0));
    color = Grade7(color);
    color = lerp(color, Sharpen8(uv).rgb, 0.5);
    color = Transform9Color(color, uv);
    float exposure;
    color = Tonemap11(color + Noise10(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra1PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur6(Buffer2, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer3, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass2PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur12(Buffer2, uv, float2(1.0, 0.0));
    color = Grade13(color);
    color = lerp(color, Sharpen14(uv).rgb, 0.5);
    color = Transform15Color(color, uv);
    float exposure;
    color = Tonemap17(color + Noise16(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra2PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur12(Buffer3, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer4, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass3PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur18(Buffer3, uv, float2(1.0, 0.0));
    color = Grade19(color);
    color = lerp(color, Sharpen20(uv).rgb, 0.5);
    color = Transform21Color(color, uv);
    float exposure;
    color = Tonemap23(color + Noise22(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra3PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur18(Buffer4, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer5, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass4PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur24(Buffer4, uv, float2(1.0, 0.0));
    color = Grade25(color);
    color = lerp(color, Sharpen26(uv).rgb, 0.5);
    color = Transform27Color(color, uv);
    float exposure;
    color = Tonemap29(color + Noise28(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra4PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur24(Buffer5, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer6, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass5PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur30(Buffer5, uv, float2(1.0, 0.0));
    color = Grade31(color);
    color = lerp(color, Sharpen32(uv).rgb, 0.5);
    color = Transform33Color(color, uv);
    float exposure;
    color = Tonemap35(color + Noise34(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra5PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur30(Buffer6, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer7, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass6PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur36(Buffer6, uv, float2(1.0, 0.0));
    color = Grade37(color);
    color = lerp(color, Sharpen38(uv).rgb, 0.5);
    color = Transform39Color(color, uv);
    float exposure;
    color = Tonemap41(color + Noise40(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra6PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur36(Buffer7, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer8, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass7PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur42(Buffer7, uv, float2(1.0, 0.0));
    color = Grade43(color);
    color = lerp(color, Sharpen44(uv).rgb, 0.5);
    color = Transform45Color(color, uv);
    float exposure;
    color = Tonemap47(color + Noise46(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra7PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur42(Buffer8, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer9, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass8PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur48(Buffer8, uv, float2(1.0, 0.0));
    color = Grade49(color);
    color = lerp(color, Sharpen50(uv).rgb, 0.5);
    color = Transform51Color(color, uv);
    float exposure;
    color = Tonemap53(color + Noise52(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra8PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur48(Buffer9, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer10, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass9PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur54(Buffer9, uv, float2(1.0, 0.0));
    color = Grade55(color);
    color = lerp(color, Sharpen56(uv).rgb, 0.5);
    color = Transform57Color(color, uv);
    float exposure;
    color = Tonemap59(color + Noise58(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra9PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur54(Buffer10, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer11, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass10PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur60(Buffer0, uv, float2(1.0, 0.0));
    color = Grade61(color);
    color = lerp(color, Sharpen62(uv).rgb, 0.5);
    color = Transform63Color(color, uv);
    float exposure;
    color = Tonemap65(color + Noise64(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra10PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur60(Buffer1, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer2, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass11PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur66(Buffer1, uv, float2(1.0, 0.0));
    color = Grade67(color);
    color = lerp(color, Sharpen68(uv).rgb, 0.5);
    color = Transform69Color(color, uv);
    float exposure;
    color = Tonemap71(color + Noise70(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra11PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur66(Buffer2, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer3, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass12PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur72(Buffer2, uv, float2(1.0, 0.0));
    color = Grade73(color);
    color = lerp(color, Sharpen74(uv).rgb, 0.5);
    color = Transform75Color(color, uv);
    float exposure;
    color = Tonemap77(color + Noise76(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra12PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur72(Buffer3, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer4, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass13PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur78(Buffer3, uv, float2(1.0, 0.0));
    color = Grade79(color);
    color = lerp(color, Sharpen80(uv).rgb, 0.5);
    color = Transform81Color(color, uv);
    float exposure;
    color = Tonemap83(color + Noise82(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra13PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur78(Buffer4, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer5, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass14PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur84(Buffer4, uv, float2(1.0, 0.0));
    color = Grade85(color);
    color = lerp(color, Sharpen86(uv).rgb, 0.5);
    color = Transform87Color(color, uv);
    float exposure;
    color = Tonemap89(color + Noise88(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra14PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur84(Buffer5, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer6, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass15PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur90(Buffer5, uv, float2(1.0, 0.0));
    color = Grade91(color);
    color = lerp(color, Sharpen92(uv).rgb, 0.5);
    color = Transform93Color(color, uv);
    float exposure;
    color = Tonemap95(color + Noise94(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra15PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur90(Buffer6, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer7, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass16PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur96(Buffer6, uv, float2(1.0, 0.0));
    color = Grade97(color);
    color = lerp(color, Sharpen98(uv).rgb, 0.5);
    color = Transform99Color(color, uv);
    float exposure;
    color = Tonemap101(color + Noise100(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra16PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur96(Buffer7, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer8, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass17PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur102(Buffer7, uv, float2(1.0, 0.0));
    color = Grade103(color);
    color = lerp(color, Sharpen104(uv).rgb, 0.5);
    color = Transform105Color(color, uv);
    float exposure;
    color = Tonemap107(color + Noise106(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra17PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur102(Buffer8, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer9, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass18PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur108(Buffer8, uv, float2(1.0, 0.0));
    color = Grade109(color);
    color = lerp(color, Sharpen110(uv).rgb, 0.5);
    color = Transform111Color(color, uv);
    float exposure;
    color = Tonemap113(color + Noise112(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra18PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur108(Buffer9, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer10, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass19PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur114(Buffer9, uv, float2(1.0, 0.0));
    color = Grade115(color);
    color = lerp(color, Sharpen116(uv).rgb, 0.5);
    color = Transform117Color(color, uv);
    float exposure;
    color = Tonemap119(color + Noise118(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra19PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur114(Buffer10, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer11, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass20PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur120(Buffer0, uv, float2(1.0, 0.0));
    color = Grade121(color);
    color = lerp(color, Sharpen122(uv).rgb, 0.5);
    color = Transform123Color(color, uv);
    float exposure;
    color = Tonemap125(color + Noise124(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra20PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur120(Buffer1, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer2, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass21PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur126(Buffer1, uv, float2(1.0, 0.0));
    color = Grade127(color);
    color = lerp(color, Sharpen128(uv).rgb, 0.5);
    color = Transform129Color(color, uv);
    float exposure;
    color = Tonemap131(color + Noise130(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra21PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur126(Buffer2, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer3, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass22PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur132(Buffer2, uv, float2(1.0, 0.0));
    color = Grade133(color);
    color = lerp(color, Sharpen134(uv).rgb, 0.5);
    color = Transform135Color(color, uv);
    float exposure;
    color = Tonemap137(color + Noise136(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra22PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur132(Buffer3, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer4, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass23PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur138(Buffer3, uv, float2(1.0, 0.0));
    color = Grade139(color);
    color = lerp(color, Sharpen140(uv).rgb, 0.5);
    color = Transform141Color(color, uv);
    float exposure;
    color = Tonemap143(color + Noise142(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra23PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur138(Buffer4, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer5, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass24PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur144(Buffer4, uv, float2(1.0, 0.0));
    color = Grade145(color);
    color = lerp(color, Sharpen146(uv).rgb, 0.5);
    color = Transform147Color(color, uv);
    float exposure;
    color = Tonemap149(color + Noise148(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra24PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur144(Buffer5, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer6, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass25PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur150(Buffer5, uv, float2(1.0, 0.0));
    color = Grade151(color);
    color = lerp(color, Sharpen152(uv).rgb, 0.5);
    color = Transform153Color(color, uv);
    float exposure;
    color = Tonemap155(color + Noise154(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra25PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur150(Buffer6, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer7, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass26PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur156(Buffer6, uv, float2(1.0, 0.0));
    color = Grade157(color);
    color = lerp(color, Sharpen158(uv).rgb, 0.5);
    color = Transform159Color(color, uv);
    float exposure;
    color = Tonemap161(color + Noise160(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra26PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur156(Buffer7, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer8, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass27PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur162(Buffer7, uv, float2(1.0, 0.0));
    color = Grade163(color);
    color = lerp(color, Sharpen164(uv).rgb, 0.5);
    color = Transform165Color(color, uv);
    float exposure;
    color = Tonemap167(color + Noise166(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra27PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur162(Buffer8, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer9, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass28PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur168(Buffer8, uv, float2(1.0, 0.0));
    color = Grade169(color);
    color = lerp(color, Sharpen170(uv).rgb, 0.5);
    color = Transform171Color(color, uv);
    float exposure;
    color = Tonemap173(color + Noise172(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra28PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur168(Buffer9, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer10, int2(v.position.xy)).rgb, 1.0);
}

float4 Pass29PS(float4 position : SV_POSITION, float2 uv : TEXCOORD0) : SV_TARGET
{
    Surface s = MakeSurface(uv);
    float3 color = Blur174(Buffer9, uv, float2(1.0, 0.0));
    color = Grade175(color);
    color = lerp(color, Sharpen176(uv).rgb, 0.5);
    color = Transform177Color(color, uv);
    float exposure;
    color = Tonemap179(color + Noise178(uv * 64.0 + Timer * 0.01, 4) * 0.02, exposure);
    if (s.luma > 0.98)
        discard;
    return float4(color, exposure);
}

float4 Extra29PS(Varyings v) : SV_TARGET
{
    float3 blurred = Blur174(Buffer10, v.uv, float2(0.0, 1.0));
    return float4(blurred * v.extra.w + tex2Dfetch(Buffer11, int2(v.position.xy)).rgb, 1.0);
}

groupshared float SharedValues[64];
groupshared uint SharedCount;
[numthreads(8, 8, 1)]
void ReduceCS(uint3 id : SV_DISPATCHTHREADID, uint index : SV_GROUPINDEX)
{
    if (index == 0)
        SharedCount = 0;
    barrier();
    SharedValues[index] = Luma(tex2Dlod(BackBuffer, float4(id.xy / 512.0, 0, 0)).rgb);
    atomicAdd(SharedCount, 1u);
    barrier();
    [unroll] for (uint stride = 32; stride > 0; stride >>= 1)
    {
        if (index < stride)
            SharedValues[index] += SharedValues[index + stride];
        barrier();
    }
    if (index == 0)
    {
        tex2Dstore(StorageOut, int2(id.xy / 8), SharedValues[0] / 64.0);
        atomicAdd(Counters, int2(0, 0), SharedCount);
    }
}

technique Large0 < ui_label = "Large effect 0"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass0PS;
        RenderTarget = Buffer3Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra0PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large1 < ui_label = "Large effect 1"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass1PS;
        RenderTarget = Buffer4Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra1PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large2 < ui_label = "Large effect 2"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass2PS;
        RenderTarget = Buffer5Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra2PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large3 < ui_label = "Large effect 3"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass3PS;
        RenderTarget = Buffer6Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra3PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large4 < ui_label = "Large effect 4"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass4PS;
        RenderTarget = Buffer7Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra4PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large5 < ui_label = "Large effect 5"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass5PS;
        RenderTarget = Buffer8Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra5PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large6 < ui_label = "Large effect 6"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass6PS;
        RenderTarget = Buffer9Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra6PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large7 < ui_label = "Large effect 7"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass7PS;
        RenderTarget = Buffer10Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra7PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large8 < ui_label = "Large effect 8"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass8PS;
        RenderTarget = Buffer11Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra8PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large9 < ui_label = "Large effect 9"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass9PS;
        RenderTarget = Buffer12Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra9PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large10 < ui_label = "Large effect 10"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass10PS;
        RenderTarget = Buffer3Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra10PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large11 < ui_label = "Large effect 11"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass11PS;
        RenderTarget = Buffer4Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra11PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large12 < ui_label = "Large effect 12"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass12PS;
        RenderTarget = Buffer5Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra12PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large13 < ui_label = "Large effect 13"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass13PS;
        RenderTarget = Buffer6Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra13PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large14 < ui_label = "Large effect 14"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass14PS;
        RenderTarget = Buffer7Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra14PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large15 < ui_label = "Large effect 15"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass15PS;
        RenderTarget = Buffer8Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra15PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large16 < ui_label = "Large effect 16"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass16PS;
        RenderTarget = Buffer9Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra16PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large17 < ui_label = "Large effect 17"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass17PS;
        RenderTarget = Buffer10Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra17PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large18 < ui_label = "Large effect 18"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass18PS;
        RenderTarget = Buffer11Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra18PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large19 < ui_label = "Large effect 19"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass19PS;
        RenderTarget = Buffer12Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra19PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large20 < ui_label = "Large effect 20"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass20PS;
        RenderTarget = Buffer3Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra20PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large21 < ui_label = "Large effect 21"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass21PS;
        RenderTarget = Buffer4Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra21PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large22 < ui_label = "Large effect 22"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass22PS;
        RenderTarget = Buffer5Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra22PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large23 < ui_label = "Large effect 23"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass23PS;
        RenderTarget = Buffer6Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra23PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large24 < ui_label = "Large effect 24"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass24PS;
        RenderTarget = Buffer7Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra24PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large25 < ui_label = "Large effect 25"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass25PS;
        RenderTarget = Buffer8Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra25PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large26 < ui_label = "Large effect 26"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass26PS;
        RenderTarget = Buffer9Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra26PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large27 < ui_label = "Large effect 27"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass27PS;
        RenderTarget = Buffer10Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra27PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large28 < ui_label = "Large effect 28"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass28PS;
        RenderTarget = Buffer11Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra28PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

technique Large29 < ui_label = "Large effect 29"; >
{
    pass Main
    {
        VertexShader = PostProcessVS;
        PixelShader = Pass29PS;
        RenderTarget = Buffer12Tex;
    }
    pass Extra
    {
        VertexShader = ExtraVS;
        PixelShader = Extra29PS;
        BlendEnable = true;
        SrcBlend = SRCALPHA;
        DestBlend = INVSRCALPHA;
    }
    pass Reduce
    {
        ComputeShader = ReduceCS<8, 8, 1>;
        DispatchSizeX = 64;
        DispatchSizeY = 64;
    }
}

