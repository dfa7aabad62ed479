// bench-links: corvanta_effects
// Frame time of our module against glslang's for the same pixel shader on lavapipe. Two small
// effects with their HLSL twins, a dozen functions each: a procedural one (noise, colour
// conversions, a loop over a constant table, out and inout parameters, a switch, a matrix)
// and one over a 1920x1080 picture (blurs, sharpening, grading, a struct), drawn over
// 1920x1080 with the same uniforms and picture. Runs of the two modules alternate; prints the
// medians of the processor time the driver spends per frame and of the time on the clock,
// their ratios and whether the two pictures are the same to the bit.
//   bench_shader_frame_time [rounds (15)] [draws per run (2)] [--write <folder>]
// --write keeps the effects, the HLSL and the modules in the folder.
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/codegen.hpp"
#include "core/gpu/descriptor_writes.hpp"
#include "core/gpu/gpu_barriers.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"
#include "core/gpu/vulkan_context.hpp"
#include "effects/builtin/builtin_pass_helpers.hpp"
#include "support/spirv_validator.hpp"
#include "support/test_files.hpp"

namespace {

using testing_support::ReadAll;
using testing_support::SpirvWords;

// The render target, the input picture, the buffer sizes and the texel steps in the uniforms all
// derive from these two, so a new size needs no other change in the code.
constexpr uint32_t width = 1920;
constexpr uint32_t height = 1080;
// Four 32-bit floats make 16 bytes a pixel. The readback buffer's size and the float vector that
// picture() fills both depend on that, so another format needs changes there too.
constexpr VkFormat picture_format = VK_FORMAT_R32G32B32A32_SFLOAT;

// The procedural shader. Valid in both languages; the uniforms are four float4 rows, laid
// out alike by both.
constexpr const char* procedural_source = R"(
static const float Weights[5] = { 0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216 };

struct Surface { float3 color; float luma; float2 uv; };

float Hash(float2 p)
{
    p = frac(p * float2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return frac((p.x + p.y) * p.x);
}

float Noise(float2 p)
{
    float2 i = floor(p);
    float2 f = frac(p);
    float2 u = f * f * (3.0 - 2.0 * f);
    float a = Hash(i);
    float b = Hash(i + float2(1.0, 0.0));
    float c = Hash(i + float2(0.0, 1.0));
    float d = Hash(i + float2(1.0, 1.0));
    return lerp(lerp(a, b, u.x), lerp(c, d, u.x), u.y);
}

float Fbm(float2 p, int octaves)
{
    float sum = 0.0;
    float amplitude = 0.5;
    for (int k = 0; k < octaves; ++k)
    {
        sum += amplitude * Noise(p);
        p = p * 2.03 + float2(1.7, 9.2);
        amplitude *= 0.5;
    }
    return sum;
}

float3 Scene(float2 uv)
{
    float n = Fbm(uv * 6.0 + Params1.xy, 3);
    float3 base = float3(uv, 0.5 + 0.5 * sin(Params1.z + uv.x * 12.0));
    return lerp(base, float3(n, n * n, 1.0 - n), 0.6);
}

float Luma(float3 c) { return dot(c, float3(0.2126, 0.7152, 0.0722)); }

void Split(float3 c, out float luma, out float3 chroma)
{
    luma = Luma(c);
    chroma = c - luma;
}

float3 RgbToHsv(float3 c)
{
    float4 k = float4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    float4 p = c.g < c.b ? float4(c.bg, k.wz) : float4(c.gb, k.xy);
    float4 q = c.r < p.x ? float4(p.xyw, c.r) : float4(c.r, p.yzx);
    float d = q.x - min(q.w, q.y);
    float e = 1.0e-10;
    return float3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

float3 HsvToRgb(float3 c)
{
    float3 p = abs(frac(c.xxx + float3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * lerp(float3(1.0, 1.0, 1.0), saturate(p - 1.0), c.y);
}

float3 Grade(float3 color, inout Surface s)
{
    float3 hsv = RgbToHsv(color);
    hsv.y = saturate(hsv.y * Params2.x);
    hsv.x = frac(hsv.x + Params2.y);
    float3 graded = HsvToRgb(hsv);
    float luma;
    float3 chroma;
    Split(graded, luma, chroma);
    s.luma = luma;
    float3 result = graded;
    switch (int(Params2.w))
    {
    case 1:
        result = luma + chroma * 1.3;
        break;
    case 2:
        result = luma.xxx;
        break;
    }
    return result;
}

float3 Blur(float2 uv, float2 direction)
{
    float3 sum = Scene(uv) * Weights[0];
    for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * Params0.zw * float(k);
        sum += Scene(uv + offset) * Weights[k];
        sum += Scene(uv - offset) * Weights[k];
    }
    return sum;
}

float3 Tonemap(float3 x)
{
    const float a = 2.51;
    const float b = 0.03;
    const float c = 2.43;
    const float d = 0.59;
    const float e = 0.14;
    return saturate((x * (a * x + b)) / (x * (c * x + d) + e));
}

float Vignette(float2 uv)
{
    float2 d = uv - 0.5;
    return 1.0 - smoothstep(0.4, 0.9, length(d) * Params3.x);
}

float3 ApplyMatrix(float3 c)
{
    float3x3 m = float3x3(Params1.w, 0.1, 0.0, 0.05, Params3.y, 0.05, 0.0, 0.1, Params3.z);
    return mul(m, c);
}

float4 Shade(float2 uv)
{
    Surface s;
    s.uv = uv;
    s.color = Blur(uv, float2(1.0, 0.0));
    s.luma = 0.0;
    float3 c = Grade(s.color, s);
    c = ApplyMatrix(c);
    c = Tonemap(c * Params3.w) * Vignette(s.uv);
    return float4(c, s.luma);
}
)";

// The shader over a picture, in the shapes of the generated large effect; SAMPLE reads the
// picture in each language's own way.
constexpr const char* picture_source = R"(
static const float Weights[4] = { 0.1945946, 0.1216216, 0.054054, 0.016216 };

struct Surface { float3 color; float luma; float2 uv; };

float3 ToLinear(float3 c) { return pow(abs(c), 2.2); }
float3 ToGamma(float3 c) { return pow(abs(c), 0.4545454545); }
float Luma(float3 c) { return dot(c, float3(0.2126, 0.7152, 0.0722)); }

float3 Tone(float3 c)
{
    float3 linear_c = ToLinear(c) * Params1.rgb;
    return lerp(linear_c, c, saturate(Params1.w * 0.5));
}

float3 Blur(float2 uv, float2 direction)
{
    float3 sum = SAMPLE(uv).rgb * 0.227;
    [unroll] for (int k = 1; k < 5; ++k)
    {
        float2 offset = direction * Params0.zw * k;
        sum += SAMPLE(uv + offset).rgb * Weights[k - 1];
        sum += SAMPLE(uv - offset).rgb * Weights[k - 1];
    }
    return sum;
}

float3 Grade(float3 color)
{
    float3 c = Tone(color);
    float luma = Luma(c);
    switch (int(Params2.w))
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
    if (Params2.z > 0.5)
        c = smoothstep(0.0, 1.0, c);
    return c;
}

float4 Sharpen(float2 uv)
{
    float3 center = SAMPLE(uv).rgb;
    float3 neighbours = 0.0;
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
        {
            if (x == 0 && y == 0)
                continue;
            neighbours += SAMPLE(uv + float2(x, y) * Params0.xy).rgb;
        }
    }
    float3 sharp = center + (center - neighbours / 8.0) * Params2.x;
    return float4(sharp, Luma(sharp));
}

Surface MakeSurface(float2 uv)
{
    Surface s;
    s.color = SAMPLE(uv).rgb;
    s.luma = Luma(s.color);
    s.uv = uv;
    return s;
}

float Noise(float2 uv)
{
    return frac(sin(dot(uv + Params3.x * 0.001, float2(12.9898, 78.233))) * 43758.5453);
}

float4 Combine(float2 uv)
{
    Surface s = MakeSurface(uv);
    float3 blurred = Blur(uv, float2(1.0, 0.0)) + Blur(uv, float2(0.0, 1.0));
    float4 sharp = Sharpen(uv);
    float3 graded = Grade(lerp(s.color, blurred * 0.5, 0.25));
    return float4(ToGamma(lerp(graded, sharp.rgb, sharp.a * 0.1)) + Noise(uv) * 0.004, s.luma);
}
)";

// One test shader. The source leaves out the uniforms, SAMPLE and the entry point, which
// effect_text and hlsl_text wrap around it in their own language.
struct shader_case {
    const char* name;
    const char* source;
    // Pasted as text into the entry point, so "Shade" becomes "return Shade(position.xy *
    // Params0.xy);". It must name a function in the source that takes a float2 and returns a
    // float4.
    const char* shade;  // the function the pixel shader returns, of the pixel's uv
    bool picture;       // samples the input picture through SAMPLE
};

// The name also becomes part of file names and of a shell command, so it must be unique and free
// of spaces and shell characters.
constexpr shader_case shader_cases[] = {
    {"procedural", procedural_source, "Shade", false},
    {"picture", picture_source, "Combine", true},
};

// The uniforms and SAMPLE go before the source because its functions use them. The vertex shader
// puts ids 0, 1 and 2 at (-1, -1), (-1, 3) and (3, -1): one triangle that reaches past the edges
// and covers the whole target without a vertex buffer.
std::string effect_text(const shader_case& shader)
{
    std::string text =
        "uniform float4 Params0;\nuniform float4 Params1;\nuniform float4 Params2;\nuniform float4 Params3;\n";
    if (shader.picture)
        text +=
            "texture2D BackBufferTex : COLOR;\nsampler2D BackBuffer { Texture = BackBufferTex; };\n"
            "#define SAMPLE(uv) tex2D(BackBuffer, uv)\n";
    // SV_Position holds pixel centres, so the uv runs from 0.5 / 1920 at the left to 1919.5 / 1920
    // at the right. The HLSL twin must compute it the same way, or the pictures would differ.
    return text + shader.source + "float4 PS(float4 position : SV_Position) : SV_Target { return " + shader.shade +
           "(position.xy * Params0.xy); }\n"
           "void VS(uint id : SV_VertexID, out float4 position : SV_Position)\n"
           "{\n"
           "    position = float4(id == 2 ? 3.0 : -1.0, id == 1 ? 3.0 : -1.0, 0.0, 1.0);\n"
           "}\n"
           "technique T { pass { VertexShader = VS; PixelShader = PS; } }\n";
}

// There is no vertex shader here, since both pipelines use the one our compiler makes and differ
// in the pixel module. The bindings must match the set layouts in bench_renderer: the uniforms at
// set 0 binding 0, the image and the sampler at set 1 bindings 0 and 1.
std::string hlsl_text(const shader_case& shader)
{
    std::string text =
        "[[vk::binding(0, 0)]] cbuffer Globals : register(b0)\n{\n"
        "    float4 Params0 : packoffset(c0);\n    float4 Params1 : packoffset(c1);\n"
        "    float4 Params2 : packoffset(c2);\n    float4 Params3 : packoffset(c3);\n};\n";
    if (shader.picture)
        text +=
            "[[vk::binding(0, 1)]] Texture2D BackBufferTex;\n[[vk::binding(1, 1)]] SamplerState BackBufferSampler;\n"
            "#define SAMPLE(uv) BackBufferTex.Sample(BackBufferSampler, uv)\n";
    return text + shader.source + "float4 main(float4 position : SV_Position) : SV_Target { return " + shader.shade +
           "(position.xy * Params0.xy); }\n";
}

const float uniforms[16] = {1.0f / width, 1.0f / height, 1.5f / width, 1.5f / height,  // Params0
                            0.3f,         1.7f,          0.25f,        1.05f,          // Params1
                            1.2f,         0.05f,         0.0f,         1.0f,           // Params2
                            1.1f,         0.95f,         1.02f,        1.4f};          // Params3

// Throws with the validator's text, so a module that it complains about is never timed. The size
// is passed in bytes, four to a word.
void check_valid(const std::vector<uint32_t>& words, const std::string& name)
{
    const std::string complaints = testing_support::SpirvValidatorComplaints(words.data(), words.size() * 4);
    if (!complaints.empty()) throw std::runtime_error(name + " does not pass spirv-val: " + complaints);
}

// SPIR-V words. The vertex module comes from our compiler and is paired with both pixel modules,
// "ours" and "theirs".
struct modules {
    std::vector<uint32_t> vertex, ours, theirs;
};

// Compiles the shader with both compilers and leaves the texts and the pixel modules in the
// folder, which must exist. Our compiler works in memory, while glslang runs as a separate program
// and exchanges files. Any refusal is thrown with the compiler's own messages.
modules compile_both(const shader_case& shader, const std::string& folder)
{
    modules result;
    const std::string effect = effect_text(shader), hlsl = hlsl_text(shader);
    const BuiltinCompile compiled = CompileBuiltinEffect(effect, L"frame_time.fx");
    if (!compiled.generator) throw std::runtime_error("Our compiler refused the effect:\n" + compiled.messages);
    std::string bytes;
    compiled.generator->entry_point_output("E__VS", bytes);
    result.vertex = SpirvWords(bytes);
    // The pixel module has to be fetched last: the same string is written to the _ours.spv file
    // further down.
    compiled.generator->entry_point_output("E__PS", bytes);
    result.ours = SpirvWords(bytes);
    const std::string base = folder + "/" + shader.name;
    // Each stream is a temporary that closes at the end of its statement, so the HLSL is complete
    // on disk before glslangValidator opens it.
    std::ofstream(base + ".fx") << effect;
    std::ofstream(base + ".hlsl") << hlsl;
    std::ofstream(base + "_ours.spv", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    // The stage has to be given because the .hlsl ending does not tell it. Both output streams go
    // to a text file, which keeps them out of the benchmark's report and lets the error below
    // quote them.
    const std::string command = "glslangValidator -D -V -S frag -e main --target-env vulkan1.1 -o " + base +
                                "_glslang.spv " + base + ".hlsl > " + base + "_glslang.txt 2>&1";
    // A missing glslangValidator ends here as well, since the shell then returns a non-zero
    // status.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("glslangValidator refused the HLSL:\n" + ReadAll(base + "_glslang.txt"));
    result.theirs = SpirvWords(ReadAll(base + "_glslang.spv"));
    check_valid(result.ours, base + "_ours.spv");
    check_valid(result.theirs, base + "_glslang.spv");
    return result;
}

// The caller owns the module; bench_renderer destroys its three in its destructor. Vulkan wants
// the code size in bytes, though the pointer is to words.
VkShaderModule shader_module(const std::vector<uint32_t>& words)
{
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = words.size() * 4;
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    CheckVk(vkCreateShaderModule(gVulkan.device, &info, nullptr, &module), "create a shader");
    return module;
}

// Sums the processor time of all threads of the process. Lavapipe shades on the CPU in threads of
// this process, so the difference around a submission includes the rendering and can exceed the
// time on the clock: four threads busy for 10 ms count as 40 ms.
double processor_milliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The input picture: smooth gradients with a fine pattern, so that blurs and sharpening have
// edges to work on.
void fill_picture(GpuImage& picture, GpuBuffer& staging)
{
    // Four bytes a pixel, 8,294,400 in all. The staging buffer must be mapped and at least that
    // large.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &pixels[(size_t(y) * width + x) * 4];
            // Runs from 0 at the left edge to 254 at the right, as 1919 * 255 / 1920 rounds down.
            pixel[0] = uint8_t(x * 255 / width);
            pixel[1] = uint8_t(y * 255 / height);
            // Cells of 7 by 5 pixels. The product wraps at 256, so neighbouring cells can jump
            // sharply: at x = 70, y = 5 the cell is 10 ^ 1 = 11, and 11 * 37 = 407 is stored as
            // 151.
            pixel[2] = uint8_t(((x / 7) ^ (y / 5)) * 37);
            pixel[3] = 255;
        }
    std::memcpy(staging.mapped, pixels.data(), pixels.size());
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    // The copy below names the general layout, so the image must be brought into it first.
    InitImageLayout(cmd, picture);
    VkBufferImageCopy copy{};
    // The row length and height in the copy stay zero, which tells Vulkan that the rows are
    // tightly packed, as they are in pixels.
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(cmd, staging.buffer, picture.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    // Without a barrier after the copy, later draws could sample the picture before the upload is
    // visible to them.
    FullBarrier(cmd);
    if (!gVulkan.SubmitOneShot(cmd)) throw std::runtime_error("could not upload the picture");
}

// The target, the uniforms, the input picture and one pipeline per module.
class bench_renderer {
public:
    // Builds everything once, so that time_draws and picture only record and submit. In the
    // two-element arrays index 0 is our module and index 1 glslang's. The order matters: buffers
    // and images come before the upload, and the sampler and the picture before the descriptors
    // that refer to them.
    explicit bench_renderer(const modules& code)
    {
        // Set 1 holds the picture: one combined image sampler for our module, an image and a
        // sampler for glslang's.
        const VkShaderStageFlags stages = VK_SHADER_STAGE_ALL;
        uniform_layout_ = CreateSetLayout(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
        picture_layouts_[0] = CreateSetLayout({{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, stages, nullptr}});
        picture_layouts_[1] = CreateSetLayout({{0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, stages, nullptr},
                                               {1, VK_DESCRIPTOR_TYPE_SAMPLER, 1, stages, nullptr}});
        // Exactly enough for the three sets: the uniforms, our picture set and glslang's picture
        // set. Another binding or set needs a larger count here or in maxSets.
        const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1},
                                              {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1},
                                              {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1},
                                              {VK_DESCRIPTOR_TYPE_SAMPLER, 1}};
        VkDescriptorPoolCreateInfo pool_info{};
        pool_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
        pool_info.maxSets = 3;
        pool_info.poolSizeCount = 4;
        pool_info.pPoolSizes = sizes;
        CheckVk(vkCreateDescriptorPool(gVulkan.device, &pool_info, nullptr, &pool_), "create a descriptor pool");
        const VkDescriptorSetLayout set_layouts[3] = {uniform_layout_, picture_layouts_[0], picture_layouts_[1]};
        VkDescriptorSet sets[3];
        AllocateDescriptorSets(pool_, set_layouts, 3, sets);
        // Both modules share the uniform set and differ in set 1: ours gets sets[0] and sets[1],
        // glslang's sets[0] and sets[2]. This is why the uniform buffer is written to one set
        // below.
        for (int i = 0; i < 2; ++i) {
            const VkDescriptorSetLayout pair[2] = {uniform_layout_, picture_layouts_[i]};
            layouts_[i] = CreatePipelineLayout(pair);
            sets_[i][0] = sets[0];
            sets_[i][1] = sets[1 + i];
        }
        // 33,177,600 bytes, the whole float target. The buffer serves twice, as the source of the
        // picture's upload and later as the destination of read-backs, hence both transfer usages.
        const VkDeviceSize picture_bytes = VkDeviceSize{width} * height * 16;
        if (!gVulkan.CreateBuffer(uniforms_, sizeof uniforms, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true, false) ||
            !gVulkan.CreateBuffer(readback_, picture_bytes,
                                  VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, true))
            throw std::runtime_error("could not create the buffers");
        // Written once and not changed afterwards, so every draw of either module sees the same
        // values.
        std::memcpy(uniforms_.mapped, uniforms, sizeof uniforms);
        WriteUniformBuffer(sets_[0][0], uniforms_.buffer);
        const VkImageUsageFlags usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        if (!CreateImage(gVulkan, target_, width, height, 1, picture_format, usage) ||
            !CreateImage(gVulkan, picture_, width, height, 1, VK_FORMAT_R8G8B8A8_UNORM,
                         VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT))
            throw std::runtime_error("could not create the pictures");
        // Borrows the readback buffer for the upload; its 16 bytes a pixel leave ample room for
        // the picture's 4. The contents are no longer needed once the upload has been submitted
        // and finished.
        fill_picture(picture_, readback_);
        sampler_ = CreateLinearSampler(VK_SAMPLER_MIPMAP_MODE_NEAREST);
        write_picture(sets_[0][1], 0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER);
        write_picture(sets_[1][1], 0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
        write_picture(sets_[1][1], 1, VK_DESCRIPTOR_TYPE_SAMPLER);
        // The old contents need not be loaded, because the triangle covers every pixel of the
        // target.
        render_pass_ = CreateColorRenderPass({picture_format}, VK_ATTACHMENT_LOAD_OP_DONT_CARE);
        framebuffer_ = CreateFramebuffer(render_pass_, {target_.attachmentView}, width, height);
        // The target also needs its layout before the first draw, and the copy in picture() names
        // the general layout.
        VkCommandBuffer cmd = gVulkan.BeginOneShot();
        InitImageLayout(cmd, target_);
        if (!gVulkan.SubmitOneShot(cmd)) throw std::runtime_error("could not prepare the picture");

        vertex_ = shader_module(code.vertex);
        pixel_[0] = shader_module(code.ours);
        pixel_[1] = shader_module(code.theirs);
        // The entry points keep the names each compiler gave them, in the order of pixel_. A name
        // that is not in its module makes the pipeline invalid.
        const char* entries[2] = {"E__PS", "main"};
        for (int i = 0; i < 2; ++i) {
            FullScreenPipelineRequest request;
            request.vertex = vertex_;
            request.vertexEntry = "E__VS";
            request.pixel = pixel_[i];
            request.pixelEntry = entries[i];
            request.layout = layouts_[i];
            request.renderPass = render_pass_;
            // Zeroed, so blending is off and the shader's values replace those in the target,
            // alpha included. Both modules return luma or a similar value in alpha, which takes
            // part in the comparison.
            VkPipelineColorBlendAttachmentState blend{};
            blend.colorWriteMask = AllChannels;
            request.blends = {blend};
            pipelines_[i] = CreateFullScreenPipeline(request);
        }
    }

    // Waits for the device first, as Vulkan forbids destroying objects that are still in use. The
    // descriptor sets go with their pool and are not freed one by one. The renderer must be gone
    // before gVulkan.Shutdown, which holds because it is local to time_case.
    ~bench_renderer()
    {
        VkDevice device = gVulkan.device;
        vkDeviceWaitIdle(device);
        for (VkPipeline pipeline : pipelines_) vkDestroyPipeline(device, pipeline, nullptr);
        for (VkShaderModule module : {vertex_, pixel_[0], pixel_[1]}) vkDestroyShaderModule(device, module, nullptr);
        vkDestroySampler(device, sampler_, nullptr);
        vkDestroyFramebuffer(device, framebuffer_, nullptr);
        vkDestroyRenderPass(device, render_pass_, nullptr);
        DestroyImage(gVulkan, target_);
        DestroyImage(gVulkan, picture_);
        gVulkan.DestroyBuffer(readback_);
        gVulkan.DestroyBuffer(uniforms_);
        vkDestroyDescriptorPool(device, pool_, nullptr);
        for (VkPipelineLayout layout : layouts_) vkDestroyPipelineLayout(device, layout, nullptr);
        for (VkDescriptorSetLayout set_layout : {uniform_layout_, picture_layouts_[0], picture_layouts_[1]})
            vkDestroyDescriptorSetLayout(device, set_layout, nullptr);
    }

    // Milliseconds per draw of the module's pipeline, over draws in one submission: the time
    // on the clock, and the processor time of the driver's threads, which other work on a
    // shared machine disturbs less.
    struct draw_time {
        double wall = 0, processor = 0;
    };
    // Records all draws before either clock starts, so that building the command buffer is not
    // counted. The result is the submission's time divided by the draws: 30 ms for two draws gives
    // 15 ms. The number of draws must be above zero, which main ensures.
    draw_time time_draws(int which, int draws)
    {
        VkCommandBuffer cmd = gVulkan.BeginOneShot();
        for (int i = 0; i < draws; ++i) record_draw(cmd, which);
        const auto start = std::chrono::steady_clock::now();
        const double processor_start = processor_milliseconds();
        // The clocks are read straight after this call, so the figures depend on its returning
        // once the drawing is finished. The read-back in picture() depends on the same.
        if (!gVulkan.SubmitOneShot(cmd)) throw std::runtime_error("could not draw");
        const double processor = processor_milliseconds() - processor_start;
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return {wall / draws, processor / draws};
    }

    // Draws once with the module's pipeline and returns the target as RGBA floats, row by row from
    // the top. The vector is a copy, so it stays valid when the next draw overwrites the target
    // and the readback buffer.
    std::vector<float> picture(int which)
    {
        VkCommandBuffer cmd = gVulkan.BeginOneShot();
        record_draw(cmd, which);
        VkBufferImageCopy copy{};
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {width, height, 1};
        vkCmdCopyImageToBuffer(cmd, target_.image, VK_IMAGE_LAYOUT_GENERAL, readback_.buffer, 1, &copy);
        FullBarrier(cmd);
        if (!gVulkan.SubmitOneShot(cmd)) throw std::runtime_error("could not read the picture back");
        // Has to stand between the submission and the memcpy: where mapped memory is not coherent,
        // the CPU could otherwise read stale bytes.
        gVulkan.InvalidateBuffer(readback_);
        std::vector<float> pixels(size_t(width) * height * 4);
        std::memcpy(pixels.data(), readback_.mapped, pixels.size() * 4);
        return pixels;
    }

private:
    // Fills in both the sampler and the view whatever the type; Vulkan ignores the part that a
    // separate image or sampler descriptor does not use. The call therefore serves all three
    // picture bindings.
    void write_picture(VkDescriptorSet set, uint32_t binding, VkDescriptorType type)
    {
        VkDescriptorImageInfo image{sampler_, picture_.sampledView, VK_IMAGE_LAYOUT_GENERAL};
        VkWriteDescriptorSet write = DescriptorWrite(set, binding, type);
        write.pImageInfo = &image;
        vkUpdateDescriptorSets(gVulkan.device, 1, &write, 0, nullptr);
    }

    // Shared by time_draws and picture, so the work that is timed is the same as the work whose
    // result is compared. Each call draws over the same target in a pass of its own.
    void record_draw(VkCommandBuffer cmd, int which)
    {
        TriangleDraw draw;
        draw.pipeline = pipelines_[which];
        draw.layout = layouts_[which];
        draw.sets[0] = sets_[which][0];
        draw.sets[1] = sets_[which][1];
        draw.width = width;
        draw.height = height;
        draw.area = {{0, 0}, {width, height}};
        DrawTriangleInPass(cmd, render_pass_, framebuffer_, draw);
    }

    VkDescriptorSetLayout uniform_layout_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout picture_layouts_[2] = {};
    VkPipelineLayout layouts_[2] = {};
    VkDescriptorPool pool_ = VK_NULL_HANDLE;
    VkDescriptorSet sets_[2][2] = {};  // by module: uniforms, picture
    VkSampler sampler_ = VK_NULL_HANDLE;
    VkRenderPass render_pass_ = VK_NULL_HANDLE;
    VkFramebuffer framebuffer_ = VK_NULL_HANDLE;
    GpuImage target_;
    GpuImage picture_;
    GpuBuffer uniforms_;
    GpuBuffer readback_;
    VkShaderModule vertex_ = VK_NULL_HANDLE;
    VkShaderModule pixel_[2] = {};
    VkPipeline pipelines_[2] = {};
};

// Takes a copy because it sorts. An even count gives the mean of the middle two: 4, 1, 3, 2 gives
// 2.5. The list must not be empty, which holds as long as there is at least one round.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Must run before gVulkan.Init, since the Vulkan loader reads these variables when it looks for
// drivers. Both names are set because older loaders know only the second. With no matching file
// the environment stays as it was and the loader chooses the driver.
void use_lavapipe()
{
    glob_t found{};
    if (glob("/usr/share/vulkan/icd.d/lvp_icd.*.json", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
        setenv("VK_DRIVER_FILES", found.gl_pathv[0], 1);
        setenv("VK_ICD_FILENAMES", found.gl_pathv[0], 1);
    }
    globfree(&found);
}

// The three load averages of /proc/loadavg.
std::string load_average()
{
    // The file has more fields after the averages; they are left unread. The figures are printed
    // before and after the runs to show how busy the machine was.
    std::istringstream text(ReadAll("/proc/loadavg"));
    std::string one, five, fifteen;
    text >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Takes one shader from source to report: compile, build the renderer, compare the pictures, warm
// up, time, print. A difference between the pictures is reported but does not stop the timing.
// Exceptions pass through to run.
void time_case(const shader_case& shader, const std::string& folder, int rounds, int draws)
{
    const modules code = compile_both(shader, folder);
    bench_renderer renderer(code);
    const bool same = renderer.picture(0) == renderer.picture(1);
    renderer.time_draws(0, 1);  // the first draw of a pipeline compiles it in the driver
    renderer.time_draws(1, 1);
    std::vector<double> wall[2], processor[2];  // by module: ours, glslang
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always follows the other.
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs ours and then glslang's, round 1 glslang's and then ours.
            const int which = (round + k) % 2;
            const bench_renderer::draw_time time = renderer.time_draws(which, draws);
            wall[which].push_back(time.wall);
            processor[which].push_back(time.processor);
        }
    }
    // The verdict rests on processor time. A ratio under 1 means our module is cheaper; 20.6 ms
    // against 20.0 ms gives 1.030, just within the goal.
    const double ours = median(processor[0]), theirs = median(processor[1]);
    std::printf(
        "%-10s modules: ours %6zu bytes, glslang %6zu bytes; pictures %s\n"
        "           processor time per frame: ours %7.2f ms, glslang %7.2f ms, ours / glslang %.3f "
        "(goal at most 1.03)\n"
        "           time on the clock:        ours %7.2f ms, glslang %7.2f ms, ours / glslang %.3f\n",
        shader.name, code.ours.size() * 4, code.theirs.size() * 4, same ? "bit-identical" : "DIFFER", ours, theirs,
        ours / theirs, median(wall[0]), median(wall[1]), median(wall[0]) / median(wall[1]));
}

int run(int rounds, int draws, std::string folder)
{
    // Noted before the folder is filled in, since afterwards it is never empty and no longer tells
    // whether the user named one.
    const bool keep = !folder.empty();
    if (!keep) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/corvanta_frame_time_XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("could not make a temporary folder");
        folder = pattern;
    }
    use_lavapipe();
    std::string error;
    if (!gVulkan.Init(true, error)) throw std::runtime_error(error);
    std::printf("load average before: %s on %ld cores; %dx%d, %d rounds of %d draws, medians\n", load_average().c_str(),
                sysconf(_SC_NPROCESSORS_ONLN), width, height, rounds, draws);
    try {
        for (const shader_case& shader : shader_cases) time_case(shader, folder, rounds, draws);
    } catch (...) {
        // By now unwinding has destroyed the renderer of the failed case, so its Vulkan objects
        // are released before the device goes. The exception then travels on to main, which prints
        // it.
        gVulkan.Shutdown();
        throw;
    }
    std::printf("load average after: %s%s%s\n", load_average().c_str(), keep ? "; files kept in " : "",
                keep ? folder.c_str() : "");
    gVulkan.Shutdown();
    // The guard matters: the command deletes the folder with everything in it, and a folder given
    // with --write belongs to the user.
    if (!keep) std::system(("rm -rf " + folder).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 15, draws = 2;
    std::string folder;
    std::vector<std::string> numbers;
    // The numbers count by their order among themselves, wherever --write stands: "--write out 30
    // 4" and "30 --write out 4" both mean 30 rounds of 4 draws.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--write" && i + 1 < argc)
            folder = argv[++i];
        else
            numbers.push_back(argv[i]);
    }
    // atoi gives 0 for text that is not a number, and the lower bound of 1 turns that into one
    // round. It keeps median from getting an empty list and, for the draws below, time_draws from
    // dividing by zero.
    if (numbers.size() > 0) rounds = std::max(1, std::atoi(numbers[0].c_str()));
    if (numbers.size() > 1) draws = std::max(1, std::atoi(numbers[1].c_str()));
    try {
        return run(rounds, draws, folder);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
