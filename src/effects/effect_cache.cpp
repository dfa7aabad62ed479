/*
 * Keeps compiled effects in one binary file apiece and gives them back while nothing they were
 * built from has changed. A file's name hashes what is known before any source is read; a key
 * inside it covers the sources' contents and the include lookups, which ReadCacheFile works out
 * afresh and compares. WriteCacheFile and ReadHeader must agree on the order of the fields, and
 * both sides must pass CacheKeyHash its inputs in the same order, or no file would be accepted
 * again. A hit renews the write time, by which PruneCacheFolder picks what to delete.
 */
#include "effects/effect_cache.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/own_file_left_out.hpp"
#include "compiler/frontend/source_paths.hpp"
#include "effects/effect_serialization.hpp"
#include "platform/escaped_text.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/judged_targets.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/own_files.hpp"
#include "platform/files/regular_files.hpp"
#include "platform/files/write_failures.hpp"
#include "platform/sentence.hpp"

namespace fx {
namespace {

// The length is given because the text holds a zero byte: built from the bare literal, the view
// would stop at seven characters and the mark would lose its eighth.
constexpr std::string_view Magic("CORFXC1\0", 8);
constexpr uint64_t Fnv1aPrime = 0x100000001b3ull;

uint64_t HashU64(uint64_t value, uint64_t hash)
{
    std::string bytes;
    AppendU64(bytes, value);
    return Fnv1a64(bytes, hash);
}

// Hashing the length first marks where one text ends and the next begins: the pairs "ab", "c" and
// "a", "bc" join to the same bytes but go in with the lengths 2, 1 and 1, 2.
uint64_t HashPrefixed(std::string_view bytes, uint64_t hash)
{
    return Fnv1a64(bytes, HashU64(bytes.size(), hash));
}

uint64_t HashMacros(const std::vector<Definition>& macros, uint64_t hash)
{
    for (const Definition& macro : macros) {
        hash = HashPrefixed(macro.name, hash);
        hash = HashPrefixed(macro.value, hash);
    }
    return hash;
}

struct CacheHeader {
    uint64_t key = 0;
    std::vector<std::string> dependencies;
    std::vector<fxlang::source_lookup> lookups;
    uint64_t payload_hash = 0;
    uint64_t payload_offset = 0;
};

bool ReadHeader(std::string_view bytes, CacheHeader& header)
{
    if (bytes.substr(0, Magic.size()) != Magic) return false;
    PayloadReader reader(bytes);
    reader.cursor = Magic.size();
    const uint32_t version = ReadU32(reader);
    header.key = ReadU64(reader);
    const uint64_t count = ReadU64(reader);
    // An effect depends at least on its own file, so zero dependencies means a damaged header. A
    // count above the bytes left is refused before the loop, which would otherwise add entries the
    // file cannot hold.
    if (!reader.ok || version != CacheVersion || count == 0 || count > reader.Remaining()) return false;
    for (uint64_t i = 0; i < count && reader.ok; ++i) ReadString(reader, header.dependencies.emplace_back());
    const uint64_t lookups = ReadU64(reader);
    if (!reader.ok || lookups > reader.Remaining()) return false;
    for (uint64_t i = 0; i < lookups && reader.ok; ++i) {
        fxlang::source_lookup& lookup = header.lookups.emplace_back();
        ReadString(reader, lookup.reading_file);
        ReadString(reader, lookup.name);
    }
    header.payload_hash = ReadU64(reader);
    header.payload_offset = reader.cursor;
    return reader.ok;
}

struct CacheEntry {
    std::filesystem::path path;
    uint64_t size = 0;
    std::filesystem::file_time_type time;
};

// A folder that cannot be opened, such as one not created yet, counts as empty. A listing that
// breaks off halfway throws instead, since its files would add up to less than the folder holds.
std::vector<CacheEntry> ListCacheFiles(const std::filesystem::path& folder)
{
    std::vector<CacheEntry> files;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    if (error) return files;
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error) break;
        std::error_code fileError;
        if (!entry->is_regular_file(fileError) || entry->path().extension() != ".bin") continue;
        const uint64_t size = entry->file_size(fileError);
        if (fileError) continue;
        const auto time = entry->last_write_time(fileError);
        if (fileError) continue;
        files.push_back({entry->path(), size, time});
    }
    // A failed increment makes the iterator equal to the end, so the loop can stop without
    // reaching the check inside it; asking here catches the error both ways.
    if (error)
        throw std::runtime_error(platform::Sentence("Could not list the cache folder %s: %s.", platform::Name(folder),
                                                    platform::Said(error.message())));
    return files;
}

// What each lookup finds now, with the folders it passes over added to the effect.
std::vector<std::string> LookUpAgain(Effect& effect, const std::vector<fxlang::source_lookup>& lookups,
                                     const std::vector<platform::HeldFolder>& searchFolders)
{
    std::vector<std::string> found;
    for (const fxlang::source_lookup& lookup : lookups) {
        const auto file = fxlang::find_source_file(lookup.reading_file, fxlang::path_from_utf8(lookup.name),
                                                   searchFolders, &effect.folders_left_out);
        // A lookup without a result adds an empty text rather than nothing, so the results stay in
        // step with the lookups, and a header that has appeared since changes the key.
        found.push_back(file ? PathUtf8(file->path) : std::string());
    }
    return found;
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes, uint64_t hash)
{
    for (const char byte : bytes) {
        // Where char is signed, a byte such as 0xC3 would widen to a negative number and flip the
        // upper 56 bits too; the cast keeps it at 195.
        hash ^= static_cast<uint8_t>(byte);
        hash *= Fnv1aPrime;
    }
    return hash;
}

// Reads no file, so it can run ahead of the compile. The cache folder is left out of the hash,
// which lets one name serve in both cache folders.
std::filesystem::path CacheFilePath(const CompileOptions& options, const std::filesystem::path& effectPath,
                                    const std::vector<Definition>& macros)
{
    uint64_t hash = HashPrefixed(BuildFingerprint(), Fnv1aBasis);
    hash = HashPrefixed(PathUtf8(effectPath), hash);
    hash = HashMacros(macros, hash);
    for (const JudgedFolder& folder : options.include_folders.Folders())
        hash = HashPrefixed(PathUtf8(folder.path), hash);
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    const std::string name = PathUtf8(effectPath.stem()) + "-" + digits + ".bin";
    return options.cache_folder / fxlang::path_from_utf8(name);
}

// Contents go in rather than write times, so a source saved again unchanged still matches. Both
// lists are hashed in the order given: the contents must follow the stored dependency list, and
// the results the stored lookups.
uint64_t CacheKeyHash(const std::vector<Definition>& macros, const std::vector<std::string>& dependencyContents,
                      const std::vector<std::string>& lookupResults)
{
    uint64_t hash = HashPrefixed(BuildFingerprint(), Fnv1aBasis);
    std::string version;
    AppendU32(version, CacheVersion);
    hash = Fnv1a64(version, hash);
    hash = HashMacros(macros, hash);
    for (const std::string& contents : dependencyContents) hash = HashPrefixed(contents, hash);
    for (const std::string& found : lookupResults) hash = HashPrefixed(found, hash);
    return hash;
}

std::vector<std::string> CacheDependencies(const Effect& effect)
{
    std::vector<std::string> dependencies;
    for (const std::filesystem::path& file : effect.included_files) dependencies.push_back(PathUtf8(file));
    if (!dependencies.empty()) std::sort(dependencies.begin() + 1, dependencies.end());
    return dependencies;
}

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::filesystem::file_time_type* time)
{
    platform::FolderProblem problem;
    const platform::UniqueDescriptor file(platform::OpenJudgedFile(path, problem));
    // No cache file outgrows its folder's limit, and no effect source comes near it; a folder
    // or a device in a file's place reads as missing.
    if (file.fd < 0) return false;
    // Time and contents come from the same open descriptor, so both belong to one file even when
    // the path is given a new file in between.
    if (time != nullptr) {
        const auto written = WriteTimeOf(file.fd);
        if (!written) return false;
        *time = *written;
    }
    return platform::ReadRegularFile(file.fd, OtherEffectsCacheLimit, bytes);
}

std::optional<std::filesystem::file_time_type> WriteTimeOf(int fd)
{
    struct stat facts {};
    if (fstat(fd, &facts) != 0) return std::nullopt;
    const std::chrono::sys_time<std::chrono::nanoseconds> written{std::chrono::seconds(facts.st_mtim.tv_sec) +
                                                                  std::chrono::nanoseconds(facts.st_mtim.tv_nsec)};
    // The system counts from 1970, while the clock of std::filesystem may start elsewhere. Without
    // the conversion, the comparison with the compile's start in WriteCacheFile would mean
    // nothing.
    return std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
        std::chrono::file_clock::from_sys(written));
}

bool ReadCacheBytes(const std::filesystem::path& cacheFile, std::string& bytes, std::string_view consequence)
{
    // Compiled code is read only from a folder that nobody else can change, and only from a file
    // that nobody else can change either, wherever the user's link leads: such a file is named
    // and misses; the effect is compiled again, and the file written anew where that is allowed.
    std::error_code error;
    const platform::HeldFolder folder = platform::HoldFolderOf(cacheFile, error);
    platform::FolderProblem problem;
    if (folder && platform::ReadOwnFile(folder, cacheFile.filename(), OtherEffectsCacheLimit, bytes, problem))
        return true;
    if (problem) WarnOfOwnFileLeftOut(problem, consequence);
    return false;
}

bool ReadCacheFile(Effect& effect, const std::filesystem::path& cacheFile, const std::vector<Definition>& macros,
                   const std::vector<platform::HeldFolder>& searchFolders)
{
    std::string bytes;
    if (!ReadCacheBytes(cacheFile, bytes)) return false;
    CacheHeader header;
    if (!ReadHeader(bytes, header)) return false;
    const std::string_view payload = std::string_view(bytes).substr(header.payload_offset);
    // This hash tells damage, the key below tells staleness. It comes first, so a damaged payload
    // is turned away before the sources are read and before DeserializeModule sees it.
    if (Fnv1a64(payload) != header.payload_hash) return false;

    std::vector<std::string> contents(header.dependencies.size());
    for (size_t i = 0; i < header.dependencies.size(); ++i) {
        const std::filesystem::path path = fxlang::path_from_utf8(header.dependencies[i]);
        if (!ReadFileBytes(path, contents[i])) return false;
    }
    // A header added earlier in the search, or one that an exists now finds, changes what the
    // effect was compiled from although no file it read has changed.
    const std::vector<std::string> found = LookUpAgain(effect, header.lookups, searchFolders);
    if (CacheKeyHash(macros, contents, found) != header.key) return false;

    PayloadReader reader(payload);
    DeserializeModule(reader, effect);
    if (!reader.AtEnd()) return false;

    effect.included_files.clear();
    for (const std::string& dependency : header.dependencies)
        effect.included_files.push_back(fxlang::path_from_utf8(dependency));
    // Pruning removes the least recently used files first.
    std::error_code error;
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(cacheFile, now, error);
    return true;
}

void WriteCacheFile(const Effect& effect, const std::filesystem::path& cacheFile, const std::vector<Definition>& macros,
                    std::vector<std::string> dependencies, std::filesystem::file_time_type compileStart)
{
    std::vector<std::string> contents(dependencies.size());
    for (size_t i = 0; i < dependencies.size(); ++i) {
        std::filesystem::file_time_type time;
        // The sources are read again here, as the effect carries their paths but not their
        // contents. An unreadable one ends the attempt with nothing written.
        if (!ReadFileBytes(fxlang::path_from_utf8(dependencies[i]), contents[i], &time)) return;
        // Saved while it was being compiled: the result may not match the contents read now.
        if (time > compileStart) return;
    }

    std::vector<std::string> found;
    // The results seen by the compile itself are used, not a new search: a header that appeared
    // meanwhile must make the next LookUpAgain differ. They are not stored as fields; the key
    // alone carries them.
    for (const fxlang::source_lookup& lookup : effect.lookups) found.push_back(lookup.found);
    std::string file(Magic);
    AppendU32(file, CacheVersion);
    AppendU64(file, CacheKeyHash(macros, contents, found));
    // ReadHeader expects the fields in exactly this order, and a change to it needs a new
    // CacheVersion so that existing files are refused.
    AppendU64(file, dependencies.size());
    for (const std::string& dependency : dependencies) AppendString(file, dependency);
    AppendU64(file, effect.lookups.size());
    for (const fxlang::source_lookup& lookup : effect.lookups) {
        AppendString(file, lookup.reading_file);
        AppendString(file, lookup.name);
    }
    const size_t hashOffset = file.size();
    AppendU64(file, 0);  // the payload's hash, filled in below
    const size_t payloadOffset = file.size();
    SerializeModule(file, effect);
    std::string hash;
    AppendU64(hash, Fnv1a64(std::string_view(file).substr(payloadOffset)));
    // The real hash is as long as the placeholder, so the payload keeps its place and the stored
    // offset logic of ReadHeader still holds.
    file.replace(hashOffset, hash.size(), hash);
    WriteFileAtomic(cacheFile, file);
}

bool WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes)
{
    // Through the user's own link at the name, the file it leads to is replaced and the link
    // stays, as with every file of theirs.
    platform::FolderProblem problem;
    std::string name;
    // Fills in the name to write to, which through a link can differ from the target's own; the
    // write below therefore uses the held folder and this name, not the target.
    const platform::HeldFolder folder = platform::HoldFolderOfTarget(target, 0777, name, problem);
    if (!folder) {
        // A link that is not followed is named as refused, once; the effect compiles every time.
        if (problem.error == std::errc::operation_not_permitted || problem.error == std::errc::is_a_directory ||
            problem.error == std::errc::too_many_symbolic_link_levels)
            WarnOfOwnFileNotWritten(target, problem);
        else if (FirstSaidOfFailedSave(target, problem.Text()))
            Log(LogWarning, "Could not write %s: %s.", platform::Name(PathUtf8(target)),
                platform::Said(problem.Text()));
        return false;
    }
    // A random temporary name each time: several threads and programs may write one cache file.
    const std::error_code error = platform::WriteFileBeneath(folder, name, bytes);
    if (!error) return true;
    const std::string why = platform::WhyNotWritten(folder, name, error);
    if (FirstSaidOfFailedSave(target, why))
        Log(LogWarning, "Could not write %s: %s.", platform::Name(PathUtf8(target)), platform::Said(why));
    return false;
}

void PruneCacheFolder(const std::filesystem::path& folder, uint64_t limit)
{
    std::vector<CacheEntry> files = ListCacheFiles(folder);
    uint64_t total = 0;
    for (const CacheEntry& file : files) total += file.size;
    if (total <= limit) return;

    // Equal times fall back on size and then on the path, so the order of deletion does not depend
    // on how the folder was listed.
    std::sort(files.begin(), files.end(), [](const CacheEntry& a, const CacheEntry& b) {
        if (a.time != b.time) return a.time < b.time;
        if (a.size != b.size) return a.size < b.size;
        return a.path < b.path;
    });
    // Down to three quarters, so that the next loads need not prune again.
    const uint64_t target = limit / 4 * 3;
    platform::FolderProblem refused;
    const platform::HeldFolder held = platform::HeldFolder::Open(folder, refused);
    // With a limit of 33554432 bytes the target is 25165824, so a folder of 34000000 bytes loses
    // its oldest files until at least 8834176 bytes are gone.
    for (const CacheEntry& file : files) {
        if (total <= target || !held) break;
        // A file that cannot be removed stays in the total, so the loop moves on to newer ones to
        // reach the target.
        if (!platform::RemoveBeneath(held, file.path.filename(), false)) total -= file.size;
    }
}

void TakeCacheFileFromOtherFolder(const CompileOptions& options, const std::filesystem::path& cacheFile)
{
    if (options.other_cache_folder.empty()) return;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(cacheFile, error);
    // Stops when something is known to be there. A path that cannot be examined goes on like a
    // missing one; the rename at the end does not replace a file that is there after all.
    if (!error && status.type() != std::filesystem::file_type::not_found) return;
    const std::filesystem::path other = options.other_cache_folder / cacheFile.filename();
    if (!std::filesystem::exists(other, error)) return;
    platform::MakeFolderOf(cacheFile, 0777, error);
    platform::RenameWithoutReplacing(other, cacheFile);
}

}  // namespace fx
