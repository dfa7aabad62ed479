#pragma once

// The files the setup program carries: linked into its executable at build time and handed to
// this table by its entry, so that tests can give a table of their own.

#include <span>
#include <vector>

namespace setup {

enum ResourceId : int {
    kProgramResource = 101,  // the main program
    kLicenceResource = 102,
    kNoticesResource = 103,
    kLogoResource = 104,  // the program's logo, 512 by 512 PNG: the window's and the menu entries'
};

struct EmbeddedFile {
    int id = 0;
    std::span<const unsigned char> bytes;
};

void SetEmbeddedResources(std::vector<EmbeddedFile> files);
// The bytes, without a copy; throws "Setup is damaged. Download it again." when the resource
// is missing or empty.
std::span<const unsigned char> EmbeddedResource(int id);

}  // namespace setup
