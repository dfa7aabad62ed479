/*
 * Keeps one process-wide table of spans, not bytes, so the bytes must outlive every lookup.
 */
#include "setup/embedded_resources.hpp"

#include <stdexcept>

namespace setup {

namespace {

std::vector<EmbeddedFile> resources;

}  // namespace

void SetEmbeddedResources(std::vector<EmbeddedFile> files)
{
    resources = std::move(files);
}

std::span<const unsigned char> EmbeddedResource(int id)
{
    // An empty entry does not hide a later one with the same id.
    for (const EmbeddedFile& file : resources)
        if (file.id == id && !file.bytes.empty()) return file.bytes;
    throw std::runtime_error("Setup is damaged. Download it again.");
}

}  // namespace setup
