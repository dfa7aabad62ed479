/*
 * Decodes image files or bytes in memory into a LoadedImage, which owns its pixels. Loading by
 * path opens the file and hands the descriptor to the second overload, which reads it whole and
 * calls DecodeImage. That probes the header and checks the size limits before DecodePixels
 * allocates any pixels. DDS data goes to its own reader, the rest to stb_image. Refused or
 * undecodable input comes back as a text in error.
 */
#include "effects/image_decoding.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include <stb/stb_image.h>
#include <sys/stat.h>

#include "effects/dds_reader.hpp"
#include "effects/image_budget.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/regular_files.hpp"

namespace {

constexpr const char* kEmptyOrTooLarge = "image file is empty or exceeds the size limit";
constexpr const char* kInvalid = "invalid image or dimensions beyond the size limit";
constexpr const char* kUndecodable = "could not decode image within the memory limit";

// Nothing that has a size: no entry, or a folder, pipe or device.
bool IsMissingFile(const std::error_code& error)
{
    // LoadImageFile reports these cases as a missing file, and other failures to open as an
    // unreadable one.
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::not_supported;
}

bool IsDds(const unsigned char* bytes, std::size_t length)
{
    // The length is tested first so that shorter input is not read past its end.
    return length >= 4 && std::memcmp(bytes, "DDS ", 4) == 0;
}

// The sizes that DecodeImage will allow, read from the header alone.
bool ProbeSize(const unsigned char* bytes, std::size_t length, bool wantFloat, int32_t& width, int32_t& height,
               int32_t& layers)
{
    if (IsDds(bytes, length)) {
        // DDS data is refused when float pixels are wanted, as DecodePixels has no float
        // conversion for it.
        return !wantFloat && ValidateDdsHeader(bytes, length, width, height, layers);
    }
    int channels = 0;
    // Leaves layers alone, so the caller's starting value of 1 stands.
    return stbi_info_from_memory(bytes, static_cast<int>(length), &width, &height, &channels) != 0;
}

// 8-bit RGBA to float RGBA: colour from sRGB to linear with a 2.2 power, alpha as it is.
float* ToFloatPixels(const unsigned char* source, std::size_t texels)
{
    // Built once, on the first call; initialisation of a local static is thread-safe.
    static const std::array<float, 256> linear = [] {
        std::array<float, 256> table{};
        for (int value = 0; value < 256; ++value) table[value] = std::pow(value / 255.0f, 2.2f);
        return table;
    }();
    // Takes 16 bytes per texel while the 8-bit source is still held, so an image can pass the size
    // check and still fail here when the budget is short.
    auto* target = static_cast<float*>(BudgetedAlloc(texels * 4 * sizeof(float)));
    if (target == nullptr) return nullptr;
    for (std::size_t i = 0; i < texels * 4; i += 4) {
        target[i] = linear[source[i]];
        target[i + 1] = linear[source[i + 1]];
        target[i + 2] = linear[source[i + 2]];
        target[i + 3] = source[i + 3] / 255.0f;
    }
    return target;
}

void* DecodePixels(const unsigned char* bytes, std::size_t length, bool wantFloat, int32_t& width, int32_t& height,
                   int32_t& layers)
{
    if (IsDds(bytes, length)) return ReadDdsPixels(bytes, length, width, height, layers);
    int channels = 0;
    // The final 4 asks for RGBA whatever channels the file has, which the conversion's steps of
    // four rely on.
    stbi_uc* rgba = stbi_load_from_memory(bytes, static_cast<int>(length), &width, &height, &channels, 4);
    if (rgba == nullptr || !wantFloat) return rgba;
    float* linear = ToFloatPixels(rgba, std::size_t(width) * std::size_t(height));
    // Freed whether or not the conversion worked; a null result is passed on as a failed decode.
    BudgetedFree(rgba);
    return linear;
}

}  // namespace

// Matches the allocator behind the pixels from stb_image and ToFloatPixels.
LoadedImage::LoadedImage() : deleter(BudgetedFree) {}

LoadedImage::LoadedImage(LoadedImage&& other) noexcept
    : deleter(other.deleter),
      pixels(other.pixels),
      width(other.width),
      height(other.height),
      layers(other.layers),
      error(std::move(other.error))
{
    // Leaves the source without pixels, so that its destructor does not free the ones now owned
    // here.
    other.pixels = nullptr;
}

LoadedImage& LoadedImage::operator=(LoadedImage&& other) noexcept
{
    if (&other == this) return *this;
    // The old pixels must go through their own deleter, before the next line replaces it.
    if (pixels != nullptr) deleter(pixels);
    deleter = other.deleter;
    pixels = other.pixels;
    width = other.width;
    height = other.height;
    layers = other.layers;
    error = std::move(other.error);
    other.pixels = nullptr;
    return *this;
}

LoadedImage::~LoadedImage()
{
    if (pixels != nullptr) deleter(pixels);
}

LoadedImage DecodeImage(const unsigned char* bytes, std::size_t length, bool wantFloat)
{
    LoadedImage image;
    // The upper bound also keeps length within the int that stb_image takes.
    if (bytes == nullptr || length == 0 || length > ImageMemoryBudget::kBlockLimit) {
        image.error = kEmptyOrTooLarge;
        return image;
    }
    int32_t width = 0, height = 0, layers = 1;
    uint64_t total = 0;
    // The signs are tested before the casts, which would turn a negative size into a huge one.
    // Float texels take 16 bytes instead of 4, so 4096 x 4096 passes as 64 MiB in 8 bits but is
    // refused as 256 MiB in float.
    if (!ProbeSize(bytes, length, wantFloat, width, height, layers) || width <= 0 || height <= 0 || layers <= 0 ||
        !CheckImageSize(uint32_t(width), uint32_t(height), uint32_t(layers), wantFloat ? 16 : 4, total)) {
        image.error = kInvalid;
        return image;
    }
    void* pixels = DecodePixels(bytes, length, wantFloat, width, height, layers);
    if (pixels == nullptr) {
        image.error = kUndecodable;
        return image;
    }
    image.pixels = pixels;
    image.width = width;
    image.height = height;
    image.layers = layers;
    return image;
}

LoadedImage LoadImageFile(const std::filesystem::path& path, bool wantFloat, platform::FolderProblem* refused)
{
    // Opened once, never waiting on a pipe, and only where nobody else can change it, wherever a
    // link leads; read from there.
    platform::FolderProblem problem;
    const platform::UniqueDescriptor file(platform::OpenJudgedFile(path, problem));
    // Only a refusal for lack of permission is handed out, and only if the caller passed a target;
    // other problems show just in the image's error.
    if (refused != nullptr && problem.error == std::errc::operation_not_permitted) *refused = problem;
    return LoadImageFile(file.fd, problem.error, wantFloat);
}

LoadedImage LoadImageFile(int fd, const std::error_code& openError, bool wantFloat)
{
    LoadedImage image;
    struct stat facts {};
    if (fd < 0 && !IsMissingFile(openError)) {
        image.error = "could not read image file";
        return image;
    }
    // A missing file arrives here with a negative fd and stops before fstat. The size is tested
    // for being positive before it is cast to unsigned.
    if (fd < 0 || fstat(fd, &facts) != 0 || facts.st_size <= 0 ||
        static_cast<uint64_t>(facts.st_size) > ImageMemoryBudget::kBlockLimit) {
        image.error = "image file is missing or exceeds the size limit";
        return image;
    }
    const auto size = static_cast<uint64_t>(facts.st_size);
    try {
        // Declared before the buffer and so destroyed after it: the bytes stay counted until the
        // buffer is gone. They also count during decoding, together with the pixels.
        ImageBudgetClaim fileBytes;
        if (!fileBytes.Resize(size)) {
            image.error = "image memory limit reached";
            return image;
        }
        std::string buffer;
        // The size comes from the earlier fstat; a file that yields a different number of bytes is
        // refused.
        if (!platform::ReadRegularFile(fd, size, buffer) || buffer.size() != size) {
            image.error = "could not read image file";
            return image;
        }
        return DecodeImage(reinterpret_cast<const unsigned char*>(buffer.data()), buffer.size(), wantFloat);
    } catch (const std::bad_alloc&) {
        // Covers the file buffer as well as exceptions thrown while decoding, so running out of
        // memory also ends as an error text.
        LoadedImage empty;
        empty.error = "out of memory";
        return empty;
    }
}
