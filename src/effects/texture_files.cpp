/*
 * Turns the image files that effects name as texture sources into pixels in the exact size and
 * format the texture declares. ListTextureFiles walks the judged folders into a flat list,
 * FindTextureFile matches a source name against it, and DecodeTextureFile opens, decodes, narrows
 * and resizes the match. PreloadTextures runs the last two steps for each file texture of an
 * effect and leaves the results in the effect. Failures travel as text in TextureImage::error,
 * with no pixels beside it, so that the effect can still be used and the reason logged later.
 */
#include "effects/texture_files.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include <sys/stat.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

#include "core/text_helpers.hpp"
#include "effects/effect.hpp"
#include "effects/image_decoding.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/regular_files.hpp"

namespace fx {

namespace {

// The texture formats that image files load into.
struct FileTextureFormat {
    uint8_t dxgi;
    uint32_t channels;
    // Picks the bytes per channel: 4 when true, 1 when false. A texel thus takes channels times
    // that, for example 2 * 4 = 8 bytes for format 16.
    bool float_channels;
};

constexpr FileTextureFormat kFileTextureFormats[] = {
    {61, 1, false},  // R8_UNORM
    {49, 2, false},  // R8G8_UNORM
    {28, 4, false},  // R8G8B8A8_UNORM
    {41, 1, true},   // R32_FLOAT
    {16, 2, true},   // R32G32_FLOAT
    {2, 4, true},    // R32G32B32A32_FLOAT
};

// Null means that no image file can be loaded into the format, even if TextureFormatOf knows it.
const FileTextureFormat* FileTextureFormatOf(uint8_t dxgi)
{
    for (const FileTextureFormat& format : kFileTextureFormats)
        if (format.dxgi == dxgi) return &format;
    return nullptr;
}

// Knows only '/' as a separator, so callers pass names already normalised: "a/b.png" gives
// "b.png", and a name without a slash comes back whole.
std::string LastComponent(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Keeps the first channels of every four-channel pixel, in place.
void CompactChannels(uint8_t* pixels, uint64_t count, uint32_t channels, uint32_t channelBytes)
{
    const uint64_t keep = static_cast<uint64_t>(channels) * channelBytes;
    const uint64_t stride = 4ull * channelBytes;
    // The ranges can overlap, hence memmove. Going upwards is safe because a pixel's target never
    // lies beyond its source: with two one-byte channels, pixel 3 moves from byte 12 to byte 6,
    // over data already moved.
    for (uint64_t i = 0; i < count; ++i) std::memmove(pixels + i * keep, pixels + i * stride, keep);
}

bool ResizePixels(const uint8_t* input, int inputWidth, int inputHeight, uint8_t* output, int width, int height,
                  const FileTextureFormat& format)
{
    // Naming channel 3 as alpha weights the colours by it while filtering, so that transparent
    // pixels do not bleed into their neighbours. Formats with fewer channels have no alpha to
    // weight by.
    const int alpha = format.channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE;
    // The zero strides tell stb that rows are tightly packed, which CompactChannels has made true
    // of the input. The linear colour space keeps stored values free of any sRGB conversion.
    return stbir_resize(input, inputWidth, inputHeight, 0, output, width, height, 0,
                        format.float_channels ? STBIR_TYPE_FLOAT : STBIR_TYPE_UINT8, static_cast<int>(format.channels),
                        alpha, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_FILTER_DEFAULT,
                        STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}

}  // namespace

// The first "source" annotation decides. If it is not a string the result is empty, and a later
// one of the same name is not looked at.
std::string TextureSource(const fxlang::fx_texture& texture)
{
    for (const fxlang::fx_annotation& annotation : texture.annotations) {
        if (annotation.name != "source") continue;
        return annotation.type.base == fxlang::fx_type::t_string ? annotation.value.text : std::string();
    }
    return {};
}

platform::HeldFolder HoldEffectsFolder(const std::filesystem::path& folder, platform::FolderProblem& problem)
{
    return platform::HeldFolder::Open(folder, problem, platform::FolderUse::NewFilesOnly);
}

// For callers that need no reason for a refusal: the problem is dropped, and only the held folder
// tells success.
platform::HeldFolder HoldEffectsFolder(const std::filesystem::path& folder)
{
    platform::FolderProblem problem;
    return HoldEffectsFolder(folder, problem);
}

namespace {

// Walks the held folder and its subfolders, not following links to folders. Every subfolder is
// judged as the search folder was: one of another user's, or one others can change (unless it is
// a shared one, where only the user's own entries count), is left out; so is a file that does not
// pass the judgement of files, which judges a link where it leads.
void ListTextureFilesBelow(const platform::HeldFolder& held, const std::filesystem::path& relative,
                           const std::filesystem::path& shown, std::vector<TextureFile>& files,
                           std::vector<platform::FolderProblem>* leftOut)
{
    std::vector<platform::FolderEntry> entries;
    // A folder that cannot be listed adds no files and is not named in leftOut; the walk goes on
    // with its siblings.
    if (!platform::ListEntries(held, entries)) return;
    for (const platform::FolderEntry& entry : entries) {
        if (!entry.counts) {
            if (leftOut) leftOut->push_back(platform::LeftOutEntry(shown, entry));
            continue;
        }
        if (S_ISDIR(entry.facts.st_mode)) {
            platform::FolderProblem problem;
            // Opened through the held parent with the same use as the search folder itself, so the
            // same rules hold at each depth. Only a refusal with operation_not_permitted is
            // reported; other errors skip the subfolder silently.
            const platform::HeldFolder below = held.OpenBelow(entry.name, problem, platform::FolderUse::NewFilesOnly);
            if (below)
                ListTextureFilesBelow(below, relative / entry.name, shown / entry.name, files, leftOut);
            else if (leftOut && problem.error == std::errc::operation_not_permitted)
                leftOut->push_back(problem);
            continue;
        }
        platform::FolderProblem problem;
        // Opened only to learn whether the file passes; the descriptor closes at the end of this
        // round, and DecodeTextureFile opens the file anew. The listed name is lowered for
        // matching while the path keeps its case: "Sub/Noise.PNG" is listed as "sub/noise.png".
        const platform::UniqueDescriptor file(platform::OpenJudgedFile(held, entry.name, problem));
        // One that is there but cannot be read is listed too, so that its load names why and a
        // same-named texture further on does not take its place.
        if (file.fd >= 0 || platform::ThereButUnreadable(problem))
            files.push_back({AsciiLower((relative / entry.name).generic_string()), shown / entry.name});
        else if (leftOut && problem.error == std::errc::operation_not_permitted)
            leftOut->push_back(problem);
    }
}

}  // namespace

std::vector<TextureFile> ListTextureFiles(const JudgedFolders& folders, std::vector<platform::FolderProblem>* leftOut)
{
    std::vector<TextureFile> files;
    // The order of the folders carries over into the list, and FindTextureFile takes the first
    // match, so an earlier folder wins over a later one.
    for (const JudgedFolder& folder : folders.Folders())
        ListTextureFilesBelow(folder.held, std::filesystem::path(), folder.path, files, leftOut);
    return files;
}

// Tries the whole relative path first and falls back to the bare file name. A source of
// "Textures\Noise.png" becomes "textures/noise.png"; if no listed file has that name,
// "other/noise.png" still matches through its last component.
std::filesystem::path FindTextureFile(const std::vector<TextureFile>& files, const std::string& source)
{
    std::string name = AsciiLower(source);
    std::replace(name.begin(), name.end(), '\\', '/');
    for (const TextureFile& file : files)
        if (file.name == name) return file.path;
    const std::string last = LastComponent(name);
    for (const TextureFile& file : files)
        if (LastComponent(file.name) == last) return file.path;
    return {};
}

TextureImage DecodeTextureFile(const fxlang::fx_texture& texture, const std::filesystem::path& path)
{
    TextureImage result;
    const FileTextureFormat* format = FileTextureFormatOf(texture.format);
    if (!format) {
        result.error = "images load only into R8, RG8, RGBA8 and 32-bit float textures";
        return result;
    }
    // A one-dimensional texture counts as one row whatever its height field says, and a depth of 0
    // counts as one layer.
    const uint32_t height = texture.dimensions == 1 ? 1 : texture.height;
    const uint32_t layers = std::max<uint32_t>(1, texture.depth);
    const uint32_t channelBytes = format->float_channels ? 4 : 1;
    uint64_t total = 0;
    // Checked before the file is opened, so an oversized texture costs no decoding. The total is
    // the byte size of the finished pixels: 256 x 256 with four one-byte channels needs 262144.
    if (!CheckImageSize(texture.width, height, layers, uint64_t{format->channels} * channelBytes, total)) {
        result.error = "texture dimensions exceed the image size limit";
        return result;
    }

    // Judged again as it is opened, since the file may have changed since it was listed.
    platform::FolderProblem problem;
    const platform::UniqueDescriptor file(platform::OpenJudgedFile(path, problem));
    if (platform::ThereButUnreadable(problem)) {
        result.error = problem.Text();
        return result;
    }
    // Other failures to open arrive here too: problem.error goes along, and the loader's own error
    // text is what the caller sees.
    LoadedImage image = LoadImageFile(file.fd, problem.error, format->float_channels);
    if (!image.pixels) {
        result.error = image.error;
        return result;
    }
    const bool exactSize =
        static_cast<uint32_t>(image.width) == texture.width && static_cast<uint32_t>(image.height) == texture.height;
    // The layer count must match in any case, and an image of several layers must also match in
    // width and height, since ResizePixels works on a single plane. A 32 x 32 x 32 texture thus
    // takes only an image of 32 layers of 32 x 32.
    if (static_cast<uint32_t>(image.layers) != layers || (image.layers >= 2 && !exactSize)) {
        result.error = "3D images cannot be resized";
        return result;
    }
    uint8_t* pixels = static_cast<uint8_t*>(image.pixels);
    const uint64_t imagePixels = static_cast<uint64_t>(image.width) * image.height * image.layers;
    // The loader delivers four channels per pixel. They are narrowed before the copy or resize, as
    // both read the pixels packed in the texture's format.
    CompactChannels(pixels, imagePixels, format->channels, channelBytes);

    // The budget is claimed before the memory is allocated, so a refusal allocates no result
    // buffer. Each failure after this point must give the claim back.
    if (!result.claim.Resize(total)) {
        result.error = "image memory limit reached";
        return result;
    }
    try {
        result.pixels.resize(total);
    } catch (const std::bad_alloc&) {
        result.claim.Release();
        result.error = "out of memory";
        return result;
    }
    if (static_cast<uint32_t>(image.width) == texture.width && static_cast<uint32_t>(image.height) == height) {
        std::memcpy(result.pixels.data(), pixels, total);
        return result;
    }
    if (!ResizePixels(pixels, image.width, image.height, result.pixels.data(), static_cast<int>(texture.width),
                      static_cast<int>(height), *format)) {
        result.pixels.clear();
        // clear() alone keeps the allocation, so the vector is asked to shrink before the claim on
        // its bytes is released.
        result.pixels.shrink_to_fit();
        result.claim.Release();
        result.error = "it could not be resized";
    }
    return result;
}

void PreloadTextures(Effect& effect, const std::vector<TextureFile>& files, const std::function<bool()>& cancel)
{
    for (const fxlang::fx_texture& texture : effect.module.textures) {
        // Asked once per texture, so a decode under way is finished first. Images stored before a
        // cancel stay in the effect; an empty function means no cancelling.
        if (cancel && cancel()) return;
        const std::string source = TextureSource(texture);
        // Textures with a semantic get their image from the runtime and need no file.
        if (source.empty() || !texture.semantic.empty()) continue;
        TextureImage image = DecodeTextureFile(texture, FindTextureFile(files, source));
        // Stored under the unique name, by which ShareTextures looks it up. A failed decode is
        // stored as well, so its error reaches the log and the file is not tried again at once.
        TextureImage& slot = effect.preloaded_images[texture.unique_name];
        slot.claim.TakeFrom(image.claim);
        slot.pixels = std::move(image.pixels);
        slot.error = std::move(image.error);
    }
}

}  // namespace fx
