#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/definition.hpp"
#include "effects/effect.hpp"

// Compiled effects on disk, reused while their sources, includes and macros stay the same.
// Nothing here reports anything: a missing or rejected file only means the effect compiles.
namespace fx {

inline constexpr uint32_t CacheVersion = 3;
inline constexpr uint64_t PresetEffectsCacheLimit = 33554432;  // 32 MiB
inline constexpr uint64_t OtherEffectsCacheLimit = 234881024;  // 224 MiB

// 64 lowercase hexadecimal characters that change with the effect compiler, so that files of
// another build are neither found nor accepted.
std::string_view BuildFingerprint();

// FNV-1a with 64 bits, continued from a previous value.
inline constexpr uint64_t Fnv1aBasis = 0xcbf29ce484222325ull;
uint64_t Fnv1a64(std::string_view bytes, uint64_t hash = Fnv1aBasis);

// "<stem>-<16 hex digits>.bin" in the options' cache folder; the digits hash the build, the
// effect's path, the macros and the include folders.
std::filesystem::path CacheFilePath(const CompileOptions& options, const std::filesystem::path& effectPath,
                                    const std::vector<Definition>& macros);

// When the cache file is missing, moves a file of the same name over from the options' other
// cache folder, so that a compiled effect follows it into or out of the preset. Errors are
// ignored: the effect then simply compiles.
void TakeCacheFileFromOtherFolder(const CompileOptions& options, const std::filesystem::path& cacheFile);

// Hash of the build, the cache version, the macros, the dependency files' contents and what each
// lookup of an include or exists found (its file as UTF-8, empty for none).
uint64_t CacheKeyHash(const std::vector<Definition>& macros, const std::vector<std::string>& dependencyContents,
                      const std::vector<std::string>& lookupResults);

// The dependency list of a compiled effect: the effect file's path first, then the files the
// preprocessor read, in byte order, all as UTF-8.
std::vector<std::string> CacheDependencies(const Effect& effect);

// True when the file is a regular file that passes the judgement of files, as the compile reads
// its sources (see platform::OpenJudgedFile), and could be read whole; bytes then holds all of it,
// and time, when asked for, its last write time. So the cache neither reuses nor stores a result
// of sources that would not be compiled now.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes,
                   std::filesystem::file_time_type* time = nullptr);
// The same for a file of the cache, read only from a folder that nobody else can change (see
// platform::HeldFolder) and never through a link. One left out is named once with the consequence,
// what the program does instead.
bool ReadCacheBytes(const std::filesystem::path& cacheFile, std::string& bytes,
                    std::string_view consequence = " and compiles the effect again");
// The last write time of the open file, on the clock of std::filesystem.
std::optional<std::filesystem::file_time_type> WriteTimeOf(int fd);

// Fills the effect from its cache file when the file is sound, every dependency still has the
// contents it was compiled from, and every include and exists, looked up again in the search
// folders, finds what it found then. On false the effect may be partly filled.
bool ReadCacheFile(Effect& effect, const std::filesystem::path& cacheFile, const std::vector<Definition>& macros,
                   const std::vector<platform::HeldFolder>& searchFolders);

// Stores a freshly compiled effect, unless a dependency is unreadable or was written after the
// compile started.
void WriteCacheFile(const Effect& effect, const std::filesystem::path& cacheFile, const std::vector<Definition>& macros,
                    std::vector<std::string> dependencies, std::filesystem::file_time_type compileStart);

// Writes through a temporary file of this process and thread, then renames it over the target,
// so readers see the old or the new file whole and concurrent writers never share a temporary.
bool WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// When the folder's ".bin" files exceed the limit, deletes the least recently used until three
// quarters of the limit remain. Throws std::runtime_error, with a sentence, when the listing breaks
// off.
void PruneCacheFolder(const std::filesystem::path& folder, uint64_t limit);

}  // namespace fx
