/*
 * Lets effects share images through one pool and gets the pixels of file textures ready on
 * background threads. ShareTextures must run first: it ties each texture without a semantic to a
 * pool entry and records the entry's key in the effect. ImagesReady then goes through those keys,
 * starting decodes and collecting finished ones, and is called again until it returns true. The
 * decoded pixels wait in the entry until the upload takes them. Decode threads work on copies and
 * never touch the pool.
 */
#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "effects/runtime.hpp"
#include "platform/crash_handler.hpp"

namespace fx {

namespace {

// The first "pooled" annotation decides. A float is cut to a whole number, so 0.5 counts as false
// and 1.0 as true; types outside the float and the bool-to-uint range count as false.
bool PooledAnnotation(const fxlang::fx_texture& texture)
{
    for (const fxlang::fx_annotation& annotation : texture.annotations) {
        if (annotation.name != "pooled") continue;
        const uint32_t base = annotation.type.base;
        if (base == fxlang::fx_type::t_min16float || base == fxlang::fx_type::t_float)
            return static_cast<int64_t>(annotation.value.slots[0].as_float) != 0;
        if (base >= fxlang::fx_type::t_bool && base <= fxlang::fx_type::t_uint)
            return annotation.value.slots[0].as_int != 0;
        return false;
    }
    return false;
}

// Leaves out the name, which lets pooled textures match across names, and the target and storage
// uses, which ShareTextures merges instead of comparing.
bool SameDescription(const PoolTexture& entry, const fxlang::fx_texture& texture, const std::string& source)
{
    return entry.width == texture.width && entry.height == texture.height && entry.depth == texture.depth &&
           entry.mip_levels == texture.mip_levels && entry.format == texture.format &&
           entry.dimensions == texture.dimensions && entry.source == source;
}

bool DecodeRunning(const PoolTexture& entry)
{
    // valid() must come first, since waiting on a future without a state is undefined. The zero
    // timeout only polls.
    return entry.decoding.valid() && entry.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void TakeDecoded(PoolTexture& entry, TextureImage&& image)
{
    entry.decoded.claim.TakeFrom(image.claim);
    entry.decoded.pixels = std::move(image.pixels);
    entry.decoded.error = std::move(image.error);
}

}  // namespace

bool TextureImageComplete(const PoolTexture& entry)
{
    // An entry that was complete can become incomplete when a new user adds a use; UploadTextures
    // then makes the image again with the missing views.
    return entry.image.image && (!entry.used_as_target || entry.image.attachmentView) &&
           (!entry.used_as_storage || !entry.image.mipStorageViews.empty());
}

void Runtime::ShareTextures(Effect& effect, uint64_t effectIndex)
{
    for (const fxlang::fx_texture& texture : effect.module.textures) {
        if (!texture.semantic.empty()) continue;
        const std::string source = TextureSource(texture);
        const bool pooled = PooledAnnotation(texture);

        std::string key = texture.unique_name;
        PoolTexture* entry = nullptr;
        auto found = texture_pool.find(key);
        if (found != texture_pool.end()) {
            if (SameDescription(found->second, texture, source)) {
                entry = &found->second;
            } else {
                key = texture.unique_name + "@" + effect.file_name;
                found = texture_pool.find(key);
                if (found != texture_pool.end()) entry = &found->second;
            }
        }
        if (!entry && pooled) {
            // Two pooled textures of one effect must keep their own images.
            for (auto& [poolKey, candidate] : texture_pool) {
                if (!candidate.pooled || !SameDescription(candidate, texture, source)) continue;
                if (std::find(candidate.users.begin(), candidate.users.end(), effectIndex) != candidate.users.end())
                    continue;
                // The key must follow the entry, as the effect finds its image only through
                // texture_keys, here under another texture's name.
                key = poolKey;
                entry = &candidate;
                break;
            }
        }
        if (!entry) {
            PoolTexture& made = texture_pool[key];
            made.width = texture.width;
            made.height = texture.height;
            made.depth = texture.depth;
            made.mip_levels = texture.mip_levels;
            made.dimensions = texture.dimensions;
            made.format = texture.format;
            made.source = source;
            made.pooled = pooled;
            entry = &made;
        }

        // Uses only add up, so the image ends up fit for each of its users.
        entry->used_as_target |= texture.used_as_target;
        entry->used_as_storage |= texture.used_as_storage;
        if (std::find(entry->users.begin(), entry->users.end(), effectIndex) == entry->users.end())
            entry->users.push_back(effectIndex);
        effect.texture_keys[texture.unique_name] = key;

        // A preloaded image is taken only if the entry has neither an image nor an earlier result.
        // When a second effect shares the texture, its own decoded copy is dropped by the clear()
        // below, which frees the pixels.
        const auto preloaded = effect.preloaded_images.find(texture.unique_name);
        if (preloaded != effect.preloaded_images.end() && !entry->image.image && entry->decoded.pixels.empty() &&
            entry->decoded.error.empty())
            TakeDecoded(*entry, std::move(preloaded->second));
    }
    effect.preloaded_images.clear();
}

// True once no file texture of the effect is still waiting or decoding. A failed one counts as
// ready, with its error kept for the upload to log.
bool Runtime::ImagesReady(Effect& effect)
{
    bool ready = true;
    for (const auto& [uniqueName, key] : effect.texture_keys) {
        PoolTexture& entry = texture_pool.at(key);
        if (entry.source.empty() || TextureImageComplete(entry) || !entry.decoded.pixels.empty() ||
            !entry.decoded.error.empty())
            continue;

        if (!entry.decoding.valid()) {
            const auto running = std::count_if(texture_pool.begin(), texture_pool.end(),
                                               [](const auto& pair) { return DecodeRunning(pair.second); });
            // At most two decodes run at once, counted over the whole pool and not per effect. A
            // texture beyond that stays unstarted and gets its turn in a later call.
            if (running >= 2) {
                ready = false;
                continue;
            }
            // The folder walk is put off until a decode needs it, and its result is reused while
            // the flag stays set.
            if (!texture_files_listed) {
                texture_files = ListTextureFiles(texture_folders);
                texture_files_listed = true;
            }
            // The thread gets its own copy of the description and path, so the entry may change or
            // vanish while it decodes.
            fxlang::fx_texture description;
            description.width = entry.width;
            description.height = entry.height;
            description.depth = entry.depth;
            description.mip_levels = entry.mip_levels;
            description.dimensions = entry.dimensions;
            description.format = entry.format;
            const std::filesystem::path path = FindTextureFile(texture_files, entry.source);
            try {
                std::packaged_task<TextureImage()> task([description, path] {
                    platform::ThreadSignalStack signalStack;
                    return DecodeTextureFile(description, path);
                });
                entry.decoding = task.get_future();
                // A future from a packaged_task does not block when destroyed, unlike one from
                // std::async, so an entry can be dropped in mid-decode without a wait.
                std::thread(std::move(task)).detach();
            } catch (const std::exception&) {
                // Without a thread the future would never deliver an image. Dropping it and
                // setting an error settles the entry, so the effect does not wait for it.
                entry.decoding = {};
                entry.decoded.error = "could not start image decoding";
                continue;
            }
        }

        if (entry.decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ready = false;
            continue;
        }
        try {
            // get() empties the future and throws again whatever the task threw. An exception
            // becomes an error text, which also keeps the decode from being started over on the
            // next call.
            TakeDecoded(entry, entry.decoding.get());
        } catch (const std::exception&) {
            entry.decoded.error = "could not decode image";
        }
    }
    return ready;
}

}  // namespace fx
