#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/ini_document.hpp"

// The description of one add-on as its "addon.ini" says.
struct AddonIni {
    std::string Id;
    std::string Name;
    std::string Version;
    std::string Author;
    std::string Description;
    std::string Website;
    std::string License;
    std::string Icon;
    std::string Library;
    int32_t Api = 0;
};

// The sections that name this system's library in addon.ini and files.ini: the full key first,
// then its part before the first "-".
#if defined(__aarch64__)
inline constexpr const char* kAddonPlatform = "linux-arm64";
#else
inline constexpr const char* kAddonPlatform = "linux-x64";
#endif

// The newest add-on interface this program serves.
inline constexpr int32_t kAddonApiVersion = 1;

// The data folder's "Addons" folder.
std::filesystem::path AddonsFolder();

// 1 to 64 bytes of a-z, 0-9, ".", "-" and "_", beginning with a letter or digit and not ending
// in ".fx" or ".addonfx".
bool IsValidAddonId(std::string_view id);
// 1 to 200 bytes, no "\" or ":", and split at "/" no empty, "." or ".." part.
bool IsPlainRelativePath(std::string_view path);
// The key of section Addon cut to limit bytes; empty when missing.
std::string ReadAddonKey(const IniDocument& document, std::string_view key, size_t limit);
// Fills the description as far as the text allows; the result is the sentence that makes the
// add-on unusable, empty when it is usable so far.
std::string ReadAddonIni(const std::string& text, std::string_view platformKey, AddonIni& ini);
// The platform key's part before its first "-".
std::string_view PlatformFamily(std::string_view platformKey);
