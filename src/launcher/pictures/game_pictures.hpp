#pragma once

// Game pictures: a program's icon, a folder's "logo.png", a picture file or the program's own
// logo ("logo"), decoded and scaled off the main thread, uploaded into the window's frame and
// handed to ImGui as textures, kept per ImGui context and per size in pixels. Nothing here
// blocks: a picture is 0 until it is ready. Main thread, except the decode tasks.

#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"
#include "effects/image_budget.hpp"

#include <imgui.h>
#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ui {
struct InterfaceRenderer;
}

namespace launcher {

struct DecodedPicture {
    ImageBudgetClaim claim;
    std::vector<uint8_t> pixels;  // size x size RGBA; empty when the picture could not be had
    ImU32 color = 0;
};

struct PictureEntry {
    GpuImage image;
    GpuBuffer upload;
    ImTextureID texture = 0;
    std::future<DecodedPicture> decode;
    bool decodeStarted = false;
    bool used = false;
    ImU32 color = 0;
};

struct PictureSet {
    std::map<std::pair<std::string, int>, PictureEntry> pictures;
    VkCommandBuffer frameCommands = VK_NULL_HANDLE;  // only while the window's frame is open
    ui::InterfaceRenderer* renderer = nullptr;
};

inline constexpr int LargestPicture = 1024;
inline constexpr size_t TexturesPerContext = 192;
inline constexpr int DecodesAtOnce = 2;

// The set of the current ImGui context, made on first use.
PictureSet& CurrentPictures();
// The set of a context going away; its pictures must have been released.
void RemovePictureSet(ImGuiContext* context);

// size in interface points; 0 until ready.
ImTextureID PictureTexture(const std::string& source, float size);
// The average colour of an uploaded picture of the source (any size), 0 when none.
ImU32 PictureColor(const std::string& source);
void ForgetPictures(const std::function<bool(const std::string& source)>& keep);
DecodedPicture DecodePicture(const std::string& source, int size);
void ReleasePicture(PictureEntry& entry, ui::InterfaceRenderer* renderer);
// Frees the upload buffers of earlier frames (their frame has completed).
void FreePictureUploads(PictureSet& set);

// Whether a picture source is a program, whose icon is its picture.
bool EndsInExe(const std::string& path);
// RGBA pixels of a game picture source (a program's icon, a folder's "logo.png" or a PNG, JPEG
// or BMP file); empty when there is none.
std::vector<unsigned char> LoadGamePicture(const std::string& source, int& width, int& height);
// RGBA pixels of a source with its size; "logo" is the program's own logo.
std::vector<uint8_t> LoadPictureSource(const std::string& source, int& width, int& height);
// size x size RGBA from the picture, each pixel the alpha-weighted average of its source box.
std::vector<uint8_t> DownscalePicture(const uint8_t* rgba, int width, int height, int size);
// The alpha-weighted average colour, opaque; 0 for a fully transparent picture.
ImU32 AverageColor(const std::vector<uint8_t>& rgba);

}  // namespace launcher
