// Keeps the game's interface out of the effects: composes the mask from the user's rectangles
// and from what detection learned, fills the masked pixels with scene colour before the
// effects, puts them back afterwards, and learns over many pictures which pixels belong to
// the interface. The program finds every uniform, sampler, entry point and the nine passes
// below by name and order.

uniform float4 Rects[16]; // left, top, right, bottom in pixels: interface ones, then scene ones
uniform float4 Params;    // interface count, scene count, feather in pixels, pyramid levels
uniform float4 Size;      // picture width and height, detection width and height
uniform float4 Detect;    // detecting, history restarts, 1 / SDR white of an HDR picture, top activity level
uniform float4 Lods;      // activity levels: neighbourhood, wider neighbourhood, edges

texture2D PictureTexture;
texture2D MaskTexture;
texture2D PyramidTexture;
texture2D LowTexture;
texture2D HighTexture;
texture2D ObservedTexture;
texture2D ActivityTexture;
texture2D ShapeTexture;
texture2D DetectedTexture;
texture2D RememberedTexture;

// The program binds its own sampler (bilinear, nearest level, clamped) to every one of these.
sampler2D Picture { Texture = PictureTexture; };
sampler2D Mask { Texture = MaskTexture; };
sampler2D Pyramid { Texture = PyramidTexture; };
sampler2D Low { Texture = LowTexture; };
sampler2D High { Texture = HighTexture; };
sampler2D Observed { Texture = ObservedTexture; };
sampler2D Activity { Texture = ActivityTexture; };
sampler2D Shape { Texture = ShapeTexture; };
sampler2D Detected { Texture = DetectedTexture; };
sampler2D Remembered { Texture = RememberedTexture; };

// Perceived units, SDR black to white being 0 to 1. About 10 of 255: more than scaling the
// picture to effect resolution changes in a still picture.
static const float Tolerance = 0.04;
// Share of the picture that must move for a picture to count, so that one character walking
// in front of a still camera does not turn the room around them into interface.
static const float Moving = 0.2;
// How much a neighbourhood moved on average for a still pixel in it to count: motion, not noise.
static const float Busy = 0.06;
// Average edge strength that interface has around it and a flat sky has not.
static const float Edges = 0.03;
// Certainty gained per counted still picture: about 12 of them mask a pixel.
static const float Rise = 1.0 / 24.0;
// Certainty lost per picture in which the pixel left its range: 2 release it.
static const float Fall = 0.5;
// How much a pixel's colour range narrows on each counted picture.
static const float Narrowing = 0.02;
// How far apart two colours are before the mask stops following one into the other.
static const float ColorSigma = 0.1;

float Luma(float3 c)
{
    return dot(c, float3(0.2126, 0.7152, 0.0722));
}

float Largest(float3 c)
{
    return max(c.x, max(c.y, c.z));
}

// An HDR picture is brought to SDR white and gamma-encoded, keeping what is brighter; SDR is
// already encoded.
float3 Perceived(float3 c)
{
    if (Detect.z > 0)
        return pow(max(c * Detect.z, 0.0), 1.0 / 2.2);
    return c;
}

float3 PerceivedAt(float2 uv)
{
    return Perceived(tex2D(Picture, uv).rgb);
}

int2 PictureSize()
{
    return int2(Size.xy);
}

int2 DetectionSize()
{
    return int2(Size.zw);
}

void vs(in uint id : SV_VertexID, out float4 position : SV_Position)
{
    float2 at = float2((id << 1) & 2, id & 2);
    position = float4(at * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
}

// Joint bilateral upsampling of the detected mask: it follows the picture's own edges.
float UpsampleDetected(float2 position)
{
    float3 colour = Perceived(tex2Dfetch(Picture, int2(position)).rgb);
    float2 at = position / 2.0 - 0.5;
    float2 corner = floor(at);
    float2 offset = at - corner;
    float sum = 0.0;
    float weights = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        int2 step = int2(i & 1, i >> 1);
        int2 texel = clamp(int2(corner) + step, int2(0, 0), DetectionSize() - 1);
        float2 closeness = lerp(1.0 - offset, offset, float2(step));
        float3 d = tex2Dfetch(Observed, texel).rgb - colour;
        float weight = closeness.x * closeness.y *
                       (exp(-dot(d, d) / (2.0 * ColorSigma * ColorSigma)) + 0.001);
        sum += weight * tex2Dfetch(Detected, texel).r;
        weights += weight;
    }
    return sum / max(weights, 0.000001);
}

float4 compose(float4 position : SV_Position) : SV_Target
{
    float detected = 0.0;
    if (Detect.x > 0)
        detected = UpsampleDetected(position.xy);

    // A rectangle's edge fades out over the feather width outside it.
    float marked = 0.0;
    float scene = 0.0;
    for (int r = 0; r < 16; ++r)
    {
        float4 rect = Rects[r];
        float2 away = max(rect.xy - position.xy, position.xy - rect.zw);
        float inside = saturate(1.0 - max(away.x, away.y) / Params.z);
        if (r < Params.x)
            marked = max(marked, inside);
        else if (r < Params.x + Params.y)
            scene = max(scene, inside);
    }
    return float4(min(max(detected, marked), 1.0 - scene), 0.0, 0.0, 1.0);
}

// The average colour of the scene pixels among the four this texel covers, weighted by how
// many of them are scene.
float4 seed(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    float4 sum = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        int2 at = min(pixel * 2 + int2(i & 1, i >> 1), PictureSize() - 1);
        float keep = tex2Dfetch(Mask, at).r > 0 ? 0.0 : 1.0;
        sum += float4(tex2Dfetch(Picture, at).rgb * keep, keep);
    }
    return sum / 4.0;
}

// Fully masked pixels get the scene colour spread in from ever larger neighbourhoods, the
// nearer ones weighing more.
float4 fill(float4 position : SV_Position) : SV_Target
{
    if (tex2Dfetch(Mask, int2(position.xy)).r < 0.999)
        discard;
    float2 at = position.xy / Size.xy;
    float4 sum = 0.0;
    float weight = 1.0;
    for (int n = 0; n < int(Params.w); ++n)
    {
        sum += tex2Dlod(Pyramid, float4(at, 0.0, n)) * weight;
        weight *= 0.25;
    }
    return float4(sum.rgb / max(sum.a, 0.00001), 1.0);
}

// Picture is the copy taken before filling and effects; the mask is the blend factor.
float4 restore(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    float covered = tex2Dfetch(Mask, pixel).r;
    if (covered <= 0)
        discard;
    return float4(tex2Dfetch(Picture, pixel).rgb, covered);
}

void observe(float4 position : SV_Position, out float4 observed : SV_Target0,
             out float4 activity : SV_Target1)
{
    // The middle of the 2 x 2 picture pixels this texel covers, so that sampling averages them.
    float2 at = position.xy * 2.0 / Size.xy;
    float2 across = float2(2.0 / Size.x, 0.0);
    float2 down = float2(0.0, 2.0 / Size.y);
    float3 colour = PerceivedAt(at);
    float3 gradient = max(abs(PerceivedAt(at + across) - PerceivedAt(at - across)),
                          abs(PerceivedAt(at + down) - PerceivedAt(at - down)));

    int2 pixel = int2(position.xy);
    float4 low = tex2Dfetch(Low, pixel);
    float4 high = tex2Dfetch(High, pixel);
    float3 range = max(high.rgb, colour) - min(low.rgb, colour);
    float3 outside = max(low.rgb - colour, colour - high.rgb);
    float spread = Largest(range);
    float moved = max(abs(Luma(colour) - high.a), Largest(outside)) > Tolerance ? 1.0 : 0.0;
    if (Detect.y > 0)
    {
        spread = 0.0;
        moved = 0.0;
    }
    observed = float4(colour, 1.0);
    activity = float4(spread, moved, Largest(gradient), 1.0);
}

void update(float4 position : SV_Position, out float4 newLow : SV_Target0,
            out float4 newHigh : SV_Target1)
{
    int2 pixel = int2(position.xy);
    float2 uv = position.xy / Size.zw;
    float3 colour = tex2Dfetch(Observed, pixel).rgb;
    float4 low = tex2Dfetch(Low, pixel);
    float4 high = tex2Dfetch(High, pixel);

    if (Detect.y > 0)
    {
        // What was remembered of the game holds until pictures say otherwise.
        low = float4(colour, tex2Dlod(Remembered, float4(uv, 0.0, 0.0)).r);
        high = float4(colour, Luma(colour));
    }
    else
    {
        float4 here = tex2Dfetch(Activity, pixel);
        // The top level averages the whole picture: the share of its pixels that moved.
        bool counted = tex2Dlod(Activity, float4(0.5, 0.5, 0.0, Detect.w)).y >= Moving;
        float sure = low.a;
        if (here.y > 0)
        {
            sure -= Fall;
        }
        else if (counted)
        {
            float around = max(tex2Dlod(Activity, float4(uv, 0.0, Lods.x)).x,
                               tex2Dlod(Activity, float4(uv, 0.0, Lods.y)).x);
            float edges = tex2Dlod(Activity, float4(uv, 0.0, Lods.z)).z;
            if (around > Busy)
            {
                if (here.x <= Tolerance && edges > Edges)
                    sure += Rise;
                else
                    sure -= Rise;
            }
        }
        low.a = saturate(sure);
        if (counted)
        {
            low.rgb = min(low.rgb + Narrowing, colour);
            high = float4(max(high.rgb - Narrowing, colour), Luma(colour));
        }
    }
    newLow = low;
    newHigh = high;
}

float4 shape(float4 position : SV_Position) : SV_Target
{
    int2 pixel = int2(position.xy);
    float sure = 0.0;
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
        {
            int2 at = clamp(pixel + int2(x, y), int2(0, 0), DetectionSize() - 1);
            sure = max(sure, tex2Dfetch(Low, at).a);
        }
    }
    return float4(smoothstep(0.4, 0.6, sure), 0.0, 0.0, 1.0);
}

float ShapeAt(float2 uv)
{
    return tex2Dlod(Shape, float4(uv, 0.0, 0.0)).r;
}

// A pixel masked on both sides within 4, 8 or 16 texels, across or up and down, is masked.
float4 holes(float4 position : SV_Position) : SV_Target
{
    float2 uv = position.xy / Size.zw;
    float left = 0.0;
    float right = 0.0;
    float up = 0.0;
    float down = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        float reach = float(4 << i);
        float2 across = float2(reach / Size.z, 0.0);
        float2 below = float2(0.0, reach / Size.w);
        left = max(left, ShapeAt(uv - across));
        right = max(right, ShapeAt(uv + across));
        up = max(up, ShapeAt(uv - below));
        down = max(down, ShapeAt(uv + below));
    }
    float covered = tex2Dfetch(Shape, int2(position.xy)).r;
    return float4(max(covered, max(min(left, right), min(up, down))), 0.0, 0.0, 1.0);
}

float4 view(float4 position : SV_Position) : SV_Target
{
    return float4(1.0, 0.2, 0.6, tex2Dlod(Mask, float4(position.xy / Size.zw, 0.0, 0.0)).r * 0.6);
}

technique UiMask
{
    pass compose { VertexShader = vs; PixelShader = compose; }
    pass seed { VertexShader = vs; PixelShader = seed; }
    pass fill { VertexShader = vs; PixelShader = fill; }
    pass restore { VertexShader = vs; PixelShader = restore; }
    pass observe { VertexShader = vs; PixelShader = observe; }
    pass update { VertexShader = vs; PixelShader = update; }
    pass shape { VertexShader = vs; PixelShader = shape; }
    pass holes { VertexShader = vs; PixelShader = holes; }
    pass view { VertexShader = vs; PixelShader = view; }
}
