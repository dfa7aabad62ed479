#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/files/held_folder.hpp"

#include "compiler/fx_module.hpp"
#include "core/gpu/gpu_buffer.hpp"
#include "core/gpu/gpu_image.hpp"
#include "effects/image_budget.hpp"
#include "effects/judged_folders.hpp"

namespace fx {

struct Effect;

// A decoded texture file ready for upload; moved, never copied.
struct TextureImage {
    ImageBudgetClaim claim;
    std::vector<uint8_t> pixels;  // tightly packed in the texture's format; empty on failure
    std::string error;            // lower case, no full stop; empty on success

    TextureImage() = default;
    TextureImage(TextureImage&&) noexcept = default;
    TextureImage& operator=(TextureImage&&) noexcept = default;
};

// One file under a texture search folder; name is the path relative to that folder with '/'
// separators and A-Z lowered.
struct TextureFile {
    std::string name;
    std::filesystem::path path;
};

// One image of the runtime's texture pool, shared by the effects listed in users.
struct PoolTexture {
    GpuImage image;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t depth = 0;
    uint16_t mip_levels = 0;
    uint8_t dimensions = 0;
    uint8_t format = 0;  // DXGI number
    std::string source;
    uint8_t used_as_target = 0;
    uint8_t used_as_storage = 0;
    bool pooled = false;
    std::vector<uint64_t> users;
    TextureImage decoded;
    std::future<TextureImage> decoding;
};

// The image exists with every view its users need.
bool TextureImageComplete(const PoolTexture& entry);

// A texture format (DXGI-numbered) that images can be made of.
struct TextureFormat {
    uint8_t dxgi;
    VkFormat vulkan;
    uint32_t texel_bytes;
};
// Null for a format without a Vulkan counterpart.
const TextureFormat* TextureFormatOf(uint8_t dxgi);

// Texture uploads handed to the queue, released once their fence has signalled.
struct SubmittedUpload {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    std::vector<GpuBuffer> staging;
};

// Effects and their textures are read only from a folder that nobody else can change, or from a
// shared one that the user's own link leads to (see platform::HeldFolder): the folder held when
// effects may be read from it; nothing held otherwise, and problem tells why not.
platform::HeldFolder HoldEffectsFolder(const std::filesystem::path& folder, platform::FolderProblem& problem);
platform::HeldFolder HoldEffectsFolder(const std::filesystem::path& folder);

// The texture's "source" annotation when it is a string, else empty.
std::string TextureSource(const fxlang::fx_texture& texture);
// Every file below the judged folders that passes the judgement of files (see
// platform::OpenJudgedFile). In a shared folder that the user's own link leads to, another user's
// files, links and folders are left out, and named in leftOut; so are a subfolder that others can
// change and a file, or a link's target, that does not pass.
std::vector<TextureFile> ListTextureFiles(const JudgedFolders& folders,
                                          std::vector<platform::FolderProblem>* leftOut = nullptr);
// Empty when nothing matches.
std::filesystem::path FindTextureFile(const std::vector<TextureFile>& files, const std::string& source);
// Reads the file only when it passes the judgement of files, as it is opened.
TextureImage DecodeTextureFile(const fxlang::fx_texture& texture, const std::filesystem::path& path);
// Decodes the file textures of a freshly compiled effect on its compile job.
void PreloadTextures(Effect& effect, const std::vector<TextureFile>& files, const std::function<bool()>& cancel);

}  // namespace fx
