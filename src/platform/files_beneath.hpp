#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

// Writing below a folder without ever following a symbolic link below it: each element of the
// relative path is opened on its own, so a link met there, dangling or not, cannot carry a
// write elsewhere. The folder itself and the path up to it are taken as they are.
namespace platform {

// The error of an element below the folder that is a symbolic link.
inline const std::error_code kLinkBeneath = std::make_error_code(std::errc::too_many_symbolic_link_levels);

// Makes every missing folder of the relative path below the folder. An element that exists as
// a link gives kLinkBeneath; ".." elements give invalid_argument.
std::error_code MakeFoldersBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative);

// Makes the folders between, then writes the bytes as a new plain file that replaces whatever
// had the file's name (a link there is replaced, never followed).
std::error_code WriteFileBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                 std::string_view bytes);

// As WriteFileBeneath, with the contents of a regular source file.
std::error_code CopyFileBeneath(const std::filesystem::path& source, const std::filesystem::path& folder,
                                const std::filesystem::path& relative);

}  // namespace platform
