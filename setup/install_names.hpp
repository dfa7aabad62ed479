#pragma once

// The names an installation is made of, and the path rules the setup program applies to them.

#include <filesystem>
#include <string>

namespace setup {

// Files in the installation folder.
inline constexpr const char* kProgramFile = "Corvanta";
inline constexpr const char* kSetupFile = "Corvanta-Setup";
inline constexpr const char* kLicenceFile = "LICENSE";
inline constexpr const char* kNoticesFile = "CREDITS.txt";
// The installation's file list; the former product's setup wrote a list of the same name.
inline constexpr const char* kFileListName = "Halvorind-Setup.files";
// The former product's program and setup program.
inline constexpr const char* kFormerProgramFile = "Halvorind";
inline constexpr const char* kFormerSetupFile = "Halvorind-Setup";

// The path lexically normal, without a trailing separator.
std::filesystem::path NormalFolder(const std::filesystem::path& path);
// The path is the folder or lies below it, compared element by element after lexical
// normalisation. Names are compared exactly: two names that differ in letter case are two
// files here, and an uninstall must never take one for the other.
bool PathIsInside(const std::filesystem::path& path, const std::filesystem::path& folder);
// The prefix and 32 lower-case hexadecimal digits from 16 random bytes.
std::string RandomName(const std::string& prefix);
// The running setup program's file; empty when it cannot be read.
std::filesystem::path SetupModulePath();
// The suggested installation folder: "Programs/Corvanta" in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share); empty without a home folder.
std::filesystem::path DefaultInstallFolder();

}  // namespace setup
