/*
 * Runs the backdrop passes through Vulkan and compares the pixels they leave with values computed
 * on the processor. Picture and ReferenceBackdrop redo the shrink, blur and tint in floats,
 * rounding after each pass as an 8-bit target would. BackdropPassTest holds the targets and the
 * source image that the tests share and frees them in TearDown. Each test records into a one-shot
 * command buffer, calls BeginFrame before shrinking or blurring, and reads any pixels back after
 * the submit.
 */
#include "effects/builtin/backdrop_pass.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "effects/builtin/builtin_pass_helpers.hpp"
#include "effects/hdr_pixels.hpp"
#include "gpu_pictures.hpp"
#include "support/vulkan_test_support.hpp"

namespace {

using Colour = std::array<float, 3>;

// A picture in floats, rows top first, with the sampler's bilinear filtering clamped to the edge.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Colour Texel(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[static_cast<size_t>(y) * width + x];
    }
    Colour Sample(float u, float v) const {
        const float x = u * width - 0.5f;
        const float y = v * height - 0.5f;
        // This needs floor and not a bare cast, since a cast rounds towards zero: x = -0.5 has to
        // give -1 with a fraction of 0.5, not 0 with -0.5.
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = x - x0;
        const float fy = y - y0;
        Colour c{};
        for (int i = 0; i < 3; ++i)
            c[i] = (Texel(x0, y0)[i] * (1 - fx) + Texel(x0 + 1, y0)[i] * fx) * (1 - fy) +
                   (Texel(x0, y0 + 1)[i] * (1 - fx) + Texel(x0 + 1, y0 + 1)[i] * fx) * fy;
        return c;
    }
    // What a BGRA8 target keeps of it.
    void Quantise() {
        for (Colour& c : pixels)
            for (float& v : c) v = std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
    }
};

// Bytes come as blue, green, red, alpha. The colour is stored red first and alpha is dropped, so a
// test has to check alpha on the raw bytes.
Picture FromBgra(const std::vector<uint8_t>& bytes, int width, int height) {
    Picture picture{width, height, std::vector<Colour>(static_cast<size_t>(width) * height)};
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = {bytes[i * 4 + 2] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4] / 255.0f};
    return picture;
}

// The shrink, then the two halves of the blur with the tint, computed the way the passes do.
Picture ReferenceBackdrop(const Picture& source, int width, int height, float radius, float saturation) {
    Picture small{width, height, std::vector<Colour>(static_cast<size_t>(width) * height)};
    // A quarter of a target pixel. When 64 pixels shrink to 16 this is one source pixel, so each
    // of the four samples falls midway between texels and averages a 2 by 2 group; together they
    // cover the whole 4 by 4 block evenly.
    const float sx = 0.25f / width;
    const float sy = 0.25f / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / width;
            const float v = (y + 0.5f) / height;
            const Colour a = source.Sample(u + sx, v + sy), b = source.Sample(u - sx, v - sy),
                         c = source.Sample(u + sx, v - sy), d = source.Sample(u - sx, v + sy);
            for (int i = 0; i < 3; ++i) small.pixels[static_cast<size_t>(y) * width + x][i] = (a[i] + b[i] + c[i] + d[i]) / 4;
        }
    small.Quantise();
    // The step between taps, in target texels. The weights below have a standard deviation of 4
    // steps, which makes it equal to radius, and 12 steps on each side reach three times that. A
    // radius of 3 gives steps of 0.75 and a reach of 9 texels.
    const float s = radius * 0.25f;
    const auto gaussian = [](const Picture& in, float u, float v, float du, float dv) {
        Colour sum{};
        float weights = 0;
        for (int i = -12; i <= 12; ++i) {
            const float weight = std::exp(-float(i * i) / 32.0f);
            const Colour c = in.Sample(u + du * i, v + dv * i);
            for (int k = 0; k < 3; ++k) sum[k] += c[k] * weight;
            weights += weight;
        }
        // The weights don't add up to 1, so dividing by their sum keeps a flat colour unchanged.
        for (float& k : sum) k /= weights;
        return sum;
    };
    Picture across = small;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            across.pixels[static_cast<size_t>(y) * width + x] =
                gaussian(small, (x + 0.5f) / width, (y + 0.5f) / height, s / width, 0);
    across.Quantise();
    Picture result = across;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Colour c = gaussian(across, (x + 0.5f) / width, (y + 0.5f) / height, 0, s / height);
            // Saturation scales each channel's distance from this brightness: 0 gives grey, 1
            // leaves the colour as it is, and 0.4 keeps two fifths of the difference.
            const float luma = c[0] * 0.213f + c[1] * 0.715f + c[2] * 0.072f;
            for (int k = 0; k < 3; ++k)
                result.pixels[static_cast<size_t>(y) * width + x][k] = luma + (c[k] - luma) * saturation;
        }
    result.Quantise();
    return result;
}

class BackdropPassTest : public GpuTest {
protected:
    // A target the test can read back: the pass's own targets are not transfer sources. Its
    // framebuffer comes from a render pass compatible with the pass's.
    void MakeReadableTarget(VkCommandBuffer cmd, backdrop::Target& target, uint32_t width, uint32_t height) {
        ASSERT_TRUE(backdrop::EnsureReady());
        ASSERT_TRUE(CreateImage(gVulkan, target.image, width, height, 1, VK_FORMAT_B8G8R8A8_UNORM,
                                VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                                    VK_IMAGE_USAGE_TRANSFER_SRC_BIT));
        InitImageLayout(cmd, target.image);
        // Vulkan lets a framebuffer be used with any compatible render pass, so this one is needed
        // just to create the framebuffer and can go straight afterwards.
        const VkRenderPass renderPass = CreateColorRenderPass({VK_FORMAT_B8G8R8A8_UNORM}, VK_ATTACHMENT_LOAD_OP_LOAD);
        target.framebuffer = CreateFramebuffer(renderPass, {target.image.attachmentView}, width, height);
        vkDestroyRenderPass(gVulkan.device, renderPass, nullptr);
    }

    void TearDown() override {
        // Targets and picture are destroyed before the passes shut down, and the base class tears
        // down last. This also runs when an ASSERT ends a test early, so whatever the members hold
        // by then is released on that path too.
        for (backdrop::Target* target : {&a_, &b_}) backdrop::DestroyTarget(*target);
        DestroyImage(gVulkan, picture_);
        backdrop::Shutdown();
        GpuTest::TearDown();
    }

    backdrop::Target a_;
    backdrop::Target b_;
    GpuImage picture_;
};

TEST_F(BackdropPassTest, ShrinksBlursAndTintsLikeTheReference) {
    constexpr int Width = 64, Height = 48, Small = 16, SmallHeight = 12;
    std::vector<uint8_t> bgra(size_t{Width} * Height * 4);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * Width + x) * 4];
            // In the small picture the square starts exactly at texel (5, 3), but its lower edge
            // at 30 / 4 = 7.5 splits a row, so partial coverage is compared too.
            const bool square = x >= 20 && x < 40 && y >= 12 && y < 30;
            p[0] = square ? 30 : static_cast<uint8_t>(x * 4);   // blue
            p[1] = square ? 200 : static_cast<uint8_t>(y * 5);  // green
            p[2] = square ? 250 : 60;                           // red
            p[3] = 7;  // effects leave any alpha
        }
    picture_ = UploadPicture(Width, Height, VK_FORMAT_B8G8R8A8_UNORM, bgra.data());

    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    backdrop::BeginFrame(cmd);
    MakeReadableTarget(cmd, a_, Small, SmallHeight);
    ASSERT_TRUE(backdrop::EnsureTarget(cmd, b_, Small, SmallHeight));
    EXPECT_TRUE(backdrop::Downsample(cmd, picture_, a_, 1.0f));
    // The result is read from a_, which is also the source, so b_ doesn't have to be readable.
    EXPECT_TRUE(backdrop::Blur(cmd, a_, b_, 3.0f, 0.4f));
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));

    const std::vector<uint8_t> result = ReadPicture(a_.image);
    const Picture expected = ReferenceBackdrop(FromBgra(bgra, Width, Height), Small, SmallHeight, 3.0f, 0.4f);
    const Picture measured = FromBgra(result, Small, SmallHeight);
    float worst = 0;
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(expected.pixels[i][k] - measured.pixels[i][k]));
        EXPECT_EQ(result[i * 4 + 3], 255) << i;
    }
    // Up to three steps of 255 are allowed, as a device's filtering precision may differ from the
    // float arithmetic.
    EXPECT_LE(worst, 3.0f / 255) << "largest difference " << worst * 255 << " of 255";
    // It did blur: inside the square's corner is darker than the square.
    EXPECT_LT(measured.Texel(5, 3)[0], 240.0f / 255);
}

TEST_F(BackdropPassTest, ShrinkingAnScRgbPictureBringsItToSdr) {
    // 1.25 with SDR white at 2.5 is half of white, which sRGB encodes as 188 of 255.
    std::vector<uint16_t> halves(8 * 8 * 4, fx::FloatToHalf(1.25f));
    picture_ = UploadPicture(8, 8, VK_FORMAT_R16G16B16A16_SFLOAT, halves.data());
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    backdrop::BeginFrame(cmd);
    MakeReadableTarget(cmd, a_, 2, 2);
    EXPECT_TRUE(backdrop::Downsample(cmd, picture_, a_, 2.5f));
    MakeReadableTarget(cmd, b_, 8, 8);
    EXPECT_TRUE(backdrop::AddonPass(cmd, picture_, b_, 2.5f, 1));
    EXPECT_FALSE(backdrop::AddonPass(cmd, picture_, b_, 2.5f, 2));
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));
    for (const backdrop::Target* target : {&a_, &b_}) {
        const std::vector<uint8_t> pixels = ReadPicture(target->image);
        EXPECT_NEAR(pixels[0], 188, 1);
        // Index size - 2 is red in the last pixel, as index 0 is blue in the first.
        EXPECT_NEAR(pixels[pixels.size() - 2], 188, 1);
        EXPECT_EQ(pixels[3], 255);
    }
}

TEST_F(BackdropPassTest, TargetsAndPerFrameSlots) {
    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    // An empty size is raised to 1 by 1, since Vulkan doesn't allow images without extent.
    ASSERT_TRUE(backdrop::EnsureTarget(cmd, a_, 0, 0));
    EXPECT_EQ(a_.image.width, 1u);
    EXPECT_EQ(a_.image.height, 1u);
    const VkImage first = a_.image.image;
    EXPECT_TRUE(backdrop::EnsureTarget(cmd, a_, 1, 1));
    EXPECT_EQ(a_.image.image, first);
    ASSERT_TRUE(backdrop::EnsureTarget(cmd, b_, 1, 1));

    // Eight slots per frame: four blurs take them all.
    backdrop::BeginFrame(cmd);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(backdrop::Blur(cmd, a_, b_, 1.0f, 1.0f)) << i;
    EXPECT_FALSE(backdrop::Blur(cmd, a_, b_, 1.0f, 1.0f));
    EXPECT_TRUE(backdrop::AddonPass(cmd, a_.image, b_, 1.0f, 0));  // not a per-frame slot
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));

    cmd = gVulkan.BeginOneShot();
    // A new frame gives the slots back, so the blur refused above works again.
    backdrop::BeginFrame(cmd);
    EXPECT_TRUE(backdrop::Blur(cmd, a_, b_, 1.0f, 1.0f));
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));
}

TEST_F(BackdropPassTest, TheMenuIsLaidOverAnScRgbFrameWithPremultipliedAlpha) {
    // Menu pixels (R, G, B, A, premultiplied): nothing, opaque white, half-covered red.
    const uint8_t menuPixels[] = {0, 0, 0, 0, 255, 255, 255, 255, 128, 0, 0, 128};
    picture_ = UploadPicture(3, 1, VK_FORMAT_R8G8B8A8_UNORM, menuPixels);
    std::vector<uint16_t> frameHalves;
    for (int i = 0; i < 3; ++i)
        for (float v : {0.5f, 0.25f, 2.0f, 0.7f}) frameHalves.push_back(fx::FloatToHalf(v));
    GpuImage frame = UploadPicture(3, 1, VK_FORMAT_R16G16B16A16_SFLOAT, frameHalves.data());

    // The caller's own render pass over the frame: the same dependency on the transfer that
    // wrote the frame makes it compatible with the menu's pipeline.
    const VkRenderPass renderPass =
        CreateColorRenderPass({VK_FORMAT_R16G16B16A16_SFLOAT}, VK_ATTACHMENT_LOAD_OP_LOAD, true);
    const VkFramebuffer framebuffer = CreateFramebuffer(renderPass, {frame.attachmentView}, 3, 1);

    VkCommandBuffer cmd = gVulkan.BeginOneShot();
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, {3, 1}};
    vkCmdBeginRenderPass(cmd, &begin, VK_SUBPASS_CONTENTS_INLINE);
    EXPECT_TRUE(backdrop::Draw(cmd, picture_, 2.0f));
    vkCmdEndRenderPass(cmd);
    ASSERT_TRUE(gVulkan.SubmitOneShot(cmd));

    const std::vector<uint8_t> bytes = ReadPicture(frame);
    // Each channel is a 16-bit half stored low byte first, so two bytes make one value.
    std::vector<float> result(bytes.size() / 2);
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = fx::HalfToFloat(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    // Half-covered red is already multiplied by its alpha, so just the frame is scaled by what is
    // left: red is 2 * 0.502 + 0.5 * 0.498 = 1.253 and blue is 2 * 0.498 = 0.996.
    const float half = 128.0f / 255;
    const float expected[12] = {0.5f, 0.25f, 2.0f, 0.7f,   // untouched
                                2.0f, 2.0f, 2.0f, 0.7f,    // SDR white, the frame's alpha kept
                                2.0f * half + 0.5f * (1 - half), 0.25f * (1 - half), 2.0f * (1 - half), 0.7f};
    for (size_t i = 0; i < 12; ++i) EXPECT_NEAR(result[i], expected[i], 0.01f) << i;

    vkDestroyFramebuffer(gVulkan.device, framebuffer, nullptr);
    vkDestroyRenderPass(gVulkan.device, renderPass, nullptr);
    DestroyImage(gVulkan, frame);
}

}  // namespace
