#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The two folders of an unpacked effect package whose contents get installed; empty when none.
struct PackageFolders {
    std::filesystem::path shaders;
    std::filesystem::path textures;
};

inline constexpr uint64_t kMaxPackageEntries = 20000;
inline constexpr uint64_t kMaxPackageEntryBytes = 134217728;  // 128 MiB
inline constexpr uint64_t kMaxPackageBytes = 1073741824;      // 1 GiB

// Unpacks the installable files of a ZIP archive held in memory under the destination. Every
// limit is checked before anything is written. Throws a sentence naming the package.
void ExtractPackage(const void* bytes, size_t size, const std::filesystem::path& destination, const std::string& name);

// The shader and texture folders of an unpacked package; throws when it holds no effects.
PackageFolders FindPackageFolders(const std::filesystem::path& folder, const std::string& name);
void ScanPackageFolder(const std::filesystem::path& folder, PackageFolders& found, PackageFolders& fallback);

// The install path (backslash or slash separated, relative to the data folder) as a folder,
// which must lie inside "lumivane-shaders/<kind>" with no link below that. Creates it.
std::filesystem::path ResolveInstallFolder(const std::filesystem::path& dataFolder, const std::string& installPath,
                                           const std::string& kind, const std::string& name);

// Lexical: the path's elements begin with the folder's. Letter case counts where the file
// system tells names apart by it.
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Copies the installable files of the source tree into the target, replacing files (and links)
// of the same names, except those whose names the comma-separated deny list holds (in any
// sub-folder, ignoring ASCII case). A link as a folder below the target is refused.
void CopyPackageFolder(const std::filesystem::path& source, const std::filesystem::path& target,
                       const std::string& denyList);

// Whether a file of this name may be installed from a package.
bool IsPackageFile(const std::string& fileName);
