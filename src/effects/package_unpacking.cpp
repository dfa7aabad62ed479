/*
 * Unpacks an effect package from a ZIP archive in memory, finds the folders in it that hold
 * shaders and textures, and copies their installable files into an install folder. ExtractPackage
 * comes first, FindPackageFolders then searches what it wrote, and CopyPackageFolder installs from
 * there into a folder such as ResolveInstallFolder returns. IsPackageFile filters names both when
 * unpacking and when copying, and IsInsideFolder confines archive entries as well as install
 * paths. Failures detected here are thrown as std::runtime_error with a sentence to show.
 */
#include "effects/package_unpacking.hpp"

#include "core/comma_list.hpp"
#include "core/text_helpers.hpp"
#include "platform/files/file_names.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/new_files.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kPackageExtensions[] = {".fx",  ".fxh", ".png", ".jpg",  ".jpeg", ".bmp",
                                          ".tga", ".dds", ".hdr", ".cube", ".txt",  ".md"};
// Whole file names that pass without a listed extension: "LICENSE" passes by this list,
// "README.md" by its extension, and "LICENSE.rst" by neither.
const char* const kPackageNames[] = {"LICENSE", "LICENCE", "COPYING", "NOTICE", "README"};
// Compared with the part of a name before its first dot. The numbered COM and LPT devices are
// handled in IsDeviceName.
const char* const kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};

// A ZIP archive in memory as minizip's file functions see it.
struct MemoryArchive {
    const unsigned char* bytes = nullptr;
    uint64_t size = 0;
    // Never beyond size: ReadMemory and SeekMemory both keep it so, and the subtraction in
    // ReadMemory would wrap around otherwise.
    uint64_t position = 0;
};

// What is returned here becomes the stream argument of the other functions: the MemoryArchive that
// ExtractPackage put into opaque. The file name is ignored.
voidpf OpenMemory(voidpf opaque, const void*, int)
{
    return opaque;
}

// Gives fewer bytes than asked for near the end and 0 at the end, which is how minizip learns of a
// truncated archive.
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto& archive = *static_cast<MemoryArchive*>(stream);
    uint64_t count = std::min<uint64_t>(size, archive.size - archive.position);
    std::memcpy(buffer, archive.bytes + archive.position, count);
    archive.position += count;
    return static_cast<uLong>(count);
}

// The archive is only read, so a write reports that no bytes were taken.
uLong WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T TellMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryArchive*>(stream)->position;
}

long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& archive = *static_cast<MemoryArchive*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? archive.position
                    : origin == ZLIB_FILEFUNC_SEEK_END ? archive.size
                                                       : 0;
    // Compares with the room left after base instead of adding first, so a huge offset cannot
    // overflow. With size 100 and position 90, an offset of 20 from the current position exceeds
    // the 10 left and gives -1 with the position unchanged; an offset of 10 lands on the end,
    // which is allowed.
    if (offset > archive.size - std::min(base, archive.size)) return -1;
    archive.position = base + offset;
    return 0;
}

// Nothing to release: the bytes belong to the caller of ExtractPackage and the MemoryArchive is a
// local of that function.
int CloseMemory(voidpf, voidpf)
{
    return 0;
}

// No error state is kept; failures show in short reads and in the result of a seek.
int ErrorMemory(voidpf, voidpf)
{
    return 0;
}

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipReader = std::unique_ptr<void, ZipCloser>;

// Reads the record of the current entry, and its name too unless name is null. The first call
// tells the name's length and the second fills a string of that size. Since the length comes from
// the record and not from a terminator, a NUL inside the name survives for HasControlCharacter to
// find.
bool ReadEntryRecord(unzFile zip, unz_file_info64& info, std::string* name)
{
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (!name) return true;
    name->assign(info.size_filename, '\0');
    return unzGetCurrentFileInfo64(zip, &info, name->data(), static_cast<uLong>(name->size()), nullptr, 0, nullptr,
                                   0) == UNZ_OK;
}

// Windows takes a device name for the device even with an extension, so what counts is the part
// before the first dot, less trailing spaces: "nul .txt" becomes "nul" and matches. "com1.fx"
// matches as a numbered device, while "COM10" has five characters and does not.
bool IsDeviceName(const std::string& element)
{
    std::string stem = element.substr(0, element.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char* device : kDeviceNames) {
        if (EqualsIgnoringAsciiCase(stem, device)) return true;
    }
    bool numbered = stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9';
    return numbered &&
           (EqualsIgnoringAsciiCase(stem.substr(0, 3), "COM") || EqualsIgnoringAsciiCase(stem.substr(0, 3), "LPT"));
}

// Names that Windows cannot store as written: device names, and names ending in a dot or space.
bool HasReservedElement(const std::string& entryName)
{
    for (const auto& element : fs::path(entryName)) {
        std::string text = element.string();
        // Without this, "." and ".." would be refused below for ending in a dot.
        if (text.empty() || text == "." || text == "..") continue;
        if (IsDeviceName(text) || text.back() == '.' || text.back() == ' ') return true;
    }
    return false;
}

// Goes through the whole directory of the archive before anything is extracted, so an oversized
// package leaves no files behind. The sizes are those the entries declare, and they count towards
// the total even for files that will not be unpacked.
void CheckLimits(unzFile zip, uint64_t entries, const std::string& name)
{
    uint64_t total = 0;
    for (uint64_t i = 0; i < entries; ++i) {
        int step = i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip);
        unz_file_info64 info{};
        if (step != UNZ_OK || !ReadEntryRecord(zip, info, nullptr))
            throw std::runtime_error("Could not read " + platform::EscapedText(name) + ".");
        total += info.uncompressed_size;
        // Eight entries of 128 MiB make exactly 1 GiB and pass; a ninth that is not empty throws.
        // The limit for one entry also catches a declared size so large that adding it would wrap
        // the total.
        if (info.uncompressed_size > kMaxPackageEntryBytes || total > kMaxPackageBytes)
            throw std::runtime_error(platform::EscapedText(name) + " unpacks to more data than an effect package can.");
    }
}

// Takes memory for the declared size at once, so CheckLimits has to have accepted that size
// before. An empty entry skips the loop and gives an empty string.
std::string ExtractEntry(unzFile zip, uint64_t size, const std::string& name)
{
    std::string block(size, '\0');
    bool ok = unzOpenCurrentFile(zip) == UNZ_OK;
    uint64_t done = 0;
    while (ok && done < size) {
        unsigned chunk = static_cast<unsigned>(std::min<uint64_t>(size - done, 1u << 20));
        int count = unzReadCurrentFile(zip, block.data() + done, chunk);
        // A count of 0 before size is reached means that the data ended early, which fails just as
        // a negative error code does.
        ok = count > 0;
        done += ok ? static_cast<uint64_t>(count) : 0;
    }
    // Closing checks the CRC of a fully read entry.
    int closed = unzCloseCurrentFile(zip);
    if (!ok || closed != UNZ_OK) throw std::runtime_error("Could not extract " + platform::EscapedText(name) + ".");
    return block;
}

// Names a file system could take for something else: control characters, NUL above all,
// which would end the name early.
bool HasControlCharacter(const std::string& entryName)
{
    // The cast is needed where char is signed: the bytes of UTF-8 text from 0x80 up would be
    // negative there and count as control characters.
    return std::any_of(entryName.begin(), entryName.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The folder, made when missing, judged along its whole path and held (see platform::HeldFolder).
// Effects may go into a shared folder that the user's own link leads to: only new files are made
// there, and nobody else can take them over.
platform::HeldFolder MakeHeldFolder(const fs::path& folder, platform::FolderUse use = platform::FolderUse::Keep)
{
    platform::FolderProblem problem;
    platform::HeldFolder held = platform::HeldFolder::Make(folder, 0777, problem, use);
    // Throwing here lets callers use the result without checking that it holds a folder.
    if (!held)
        throw std::runtime_error("Could not install into " + platform::EscapedText(folder.string()) + ": " +
                                 problem.Text() + ".");
    return held;
}

// Goes through the entries a second time and writes those that may be installed. A bad name throws
// part-way, and the files written before it stay in the destination.
void ExtractEntries(unzFile zip, uint64_t entries, const fs::path& destination, const std::string& name)
{
    fs::path root = destination.lexically_normal();
    // A path with a trailing slash has no file name after normalising; its parent is the same
    // folder without the slash, "a/b/" becoming "a/b".
    if (!root.has_filename()) root = root.parent_path();
    const platform::HeldFolder held = MakeHeldFolder(root);
    for (uint64_t i = 0; i < entries; ++i) {
        int step = i == 0 ? unzGoToFirstFile(zip) : unzGoToNextFile(zip);
        unz_file_info64 info{};
        std::string entryName;
        if (step != UNZ_OK || !ReadEntryRecord(zip, info, &entryName)) continue;
        // Some archives separate folders with backslashes, which are ordinary characters in names
        // outside Windows. This must come before the checks below, which split the name at
        // slashes.
        std::replace(entryName.begin(), entryName.end(), '\\', '/');
        // A trailing slash marks a folder entry. Skipping it means that empty folders of the
        // archive are not recreated.
        if (!entryName.empty() && entryName.back() == '/') continue;
        if (HasControlCharacter(entryName))
            throw std::runtime_error(platform::EscapedText(name) + " contains a file name with control characters.");
        // An absolute entry name replaces root in this join, and ".." elements are folded away, so
        // "/x" and "../x" both end up outside root and are refused below.
        fs::path path = (root / entryName).lexically_normal();
        // A colon is refused anywhere in the name, because on Windows it can introduce a drive or
        // an alternate data stream.
        if (entryName.find(':') != std::string::npos || !IsInsideFolder(path, root))
            throw std::runtime_error(platform::EscapedText(name) + " contains a file outside its own folder.");
        // Only what is unpacked has to suit every file system the package may go to.
        if (!IsPackageFile(path.filename().string())) continue;
        if (HasReservedElement(entryName))
            throw std::runtime_error(platform::EscapedText(name) + " contains a file name that Windows reserves.");
        const std::string bytes = ExtractEntry(zip, info.uncompressed_size, name);
        // Written element by element, so a link already in the folder cannot carry it elsewhere.
        const std::error_code error = platform::WriteFileBeneath(held, path.lexically_relative(root), bytes);
        if (error == platform::kLinkBeneath)
            throw std::runtime_error(platform::EscapedText(name) + " contains a file outside its own folder.");
        if (error) throw std::runtime_error("Could not write " + platform::EscapedText(path.string()) + ".");
    }
}

// The extensions are given with their dot. A file named just ".fx" has no extension for
// std::filesystem and does not match.
bool HasExtension(const fs::path& path, std::initializer_list<const char*> extensions)
{
    std::string extension = path.extension().string();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* e) { return EqualsIgnoringAsciiCase(extension, e); });
}

// Keeps the folder with the shortest path, measured in characters and not in depth; of two equally
// long ones the first stays.
void OfferFallback(fs::path& fallback, const fs::path& folder)
{
    if (fallback.empty() || folder.native().size() < fallback.native().size()) fallback = folder;
}

// Trims spaces around each name but keeps those inside, and drops blank pieces: "A.fx, My B.fx, "
// gives "A.fx" and "My B.fx".
std::vector<std::string> SplitDenyList(const std::string& denyList)
{
    std::vector<std::string> names;
    for (const std::string& piece : SplitCommaList(denyList)) {
        size_t first = piece.find_first_not_of(' ');
        if (first != std::string::npos) names.push_back(piece.substr(first, piece.find_last_not_of(' ') - first + 1));
    }
    return names;
}

bool IsDenied(const std::string& fileName, const std::vector<std::string>& denied)
{
    return std::any_of(denied.begin(), denied.end(),
                       [&](const std::string& d) { return EqualsIgnoringAsciiCase(d, fileName); });
}

// Links already in the install folder must not carry files elsewhere: no folder on the way
// may be one, and a link in a file's place is replaced.
void ThrowUnlessInstalled(const std::error_code& error, const fs::path& path)
{
    if (error == platform::kLinkBeneath)
        throw std::runtime_error("Could not install " + platform::EscapedText(path.string()) +
                                 ": a folder on its way is a symbolic link.");
    if (error)
        throw std::runtime_error(
            platform::Sentence("Could not install %s: %s.", platform::Name(path), platform::Said(error.message())));
}

// Copies one level and calls itself for each sub-folder, with relative growing in step with
// source. It is empty at the top, where it stands for the target itself. The folder is made before
// its contents are looked at, so it appears in the target even when none of its files may be
// installed.
void CopyTree(const fs::path& source, const platform::HeldFolder& target, const fs::path& relative,
              const std::vector<std::string>& denied)
{
    ThrowUnlessInstalled(platform::MakeFoldersBeneath(target, relative), target.Path() / relative);
    for (const auto& entry : fs::directory_iterator(source)) {
        // The status of the link itself, so a link in the package is neither entered nor copied.
        fs::file_status status = entry.symlink_status();
        std::string fileName = entry.path().filename().string();
        const fs::path inside = relative / entry.path().filename();
        if (fs::is_directory(status)) {
            CopyTree(entry.path(), target, inside, denied);
            continue;
        }
        // The deny list is applied to files; a folder of a denied name is still entered above.
        if (!fs::is_regular_file(status) || !IsPackageFile(fileName) || IsDenied(fileName, denied)) continue;
        // Carries the failure of the open or, when that worked, the result of the copy, so the one
        // check below covers both.
        std::error_code error;
        const platform::UniqueDescriptor file(platform::OpenRegularSource(entry.path(), error));
        if (file.fd >= 0) error = platform::CopyFileBeneath(file.fd, target, inside);
        ThrowUnlessInstalled(error, target.Path() / inside);
    }
}

}  // namespace

void ExtractPackage(const void* bytes, size_t size, const fs::path& destination, const std::string& name)
{
    // Declared before zip, so it is destroyed after it: minizip still reaches the archive through
    // opaque while closing.
    MemoryArchive archive{static_cast<const unsigned char*>(bytes), size, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    functions.opaque = &archive;
    ZipReader zip(unzOpen2_64("package.zip", &functions));
    unz_global_info64 global{};
    if (!zip || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        throw std::runtime_error("The download of " + platform::EscapedText(name) + " is not a zip file.");
    // Checked first, since this count bounds both walks over the entries.
    if (global.number_entry > kMaxPackageEntries)
        throw std::runtime_error(platform::EscapedText(name) + " contains more files than an effect package can.");
    CheckLimits(zip.get(), global.number_entry, name);
    ExtractEntries(zip.get(), global.number_entry, destination, name);
}

// Depth first, with a folder's own name tested before its contents; the first match for each kind
// stays. The fallbacks collect folders that directly hold effects or pictures, for packages that
// do not use the usual folder names.
void ScanPackageFolder(const fs::path& folder, PackageFolders& found, PackageFolders& fallback)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status)) {
            std::string name = entry.path().filename().string();
            if (found.shaders.empty() && EqualsIgnoringAsciiCase(name, "Shaders")) found.shaders = entry.path();
            if (found.textures.empty() && EqualsIgnoringAsciiCase(name, "Textures")) found.textures = entry.path();
            ScanPackageFolder(entry.path(), found, fallback);
        } else if (HasExtension(entry.path(), {".fx"})) {
            OfferFallback(fallback.shaders, folder);
        } else if (HasExtension(entry.path(), {".png", ".jpg", ".jpeg"})) {
            OfferFallback(fallback.textures, folder);
        }
    }
}

// A folder found by name goes before any fallback, separately for shaders and textures. Textures
// may stay empty, since a package need not have any.
PackageFolders FindPackageFolders(const fs::path& folder, const std::string& name)
{
    PackageFolders found, fallback;
    ScanPackageFolder(folder, found, fallback);
    if (found.shaders.empty()) found.shaders = fallback.shaders;
    if (found.textures.empty()) found.textures = fallback.textures;
    if (found.shaders.empty())
        throw std::runtime_error("The effect package " + platform::EscapedText(name) + " contains no effects.");
    return found;
}

fs::path ResolveInstallFolder(const fs::path& dataFolder, const std::string& installPath, const std::string& kind,
                              const std::string& name)
{
    std::string relative = installPath;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Normalising folds ".." away before the comparison with root. For the kind "Shaders", the
    // path "lumivane-shaders\Shaders\Foo" is accepted, while "lumivane-shaders\Shaders\..\Foo"
    // ends up beside root and is refused. Root itself is accepted too.
    fs::path folder = (dataFolder / relative).lexically_normal();
    fs::path root = (dataFolder / "lumivane-shaders" / kind).lexically_normal();
    const std::string refusal = "The effect package " + platform::EscapedText(name) + " has an invalid install folder.";
    if (installPath.empty() || !IsInsideFolder(folder, root)) throw std::runtime_error(refusal);
    // The root may be the user's own link; below it no folder may be one.
    const std::error_code error = platform::MakeFoldersBeneath(MakeHeldFolder(root, platform::FolderUse::NewFilesOnly),
                                                               folder.lexically_relative(root));
    if (error == platform::kLinkBeneath) throw std::runtime_error(refusal);
    if (error)
        throw std::runtime_error(platform::Sentence("Could not create the install folder %s: %s.",
                                                    platform::Name(folder), platform::Said(error.message())));
    return folder;
}

// Compares whole elements and not characters, so "/a/bc" is not inside "/a/b". A folder counts as
// inside itself.
bool IsInsideFolder(const fs::path& path, const fs::path& folder)
{
    // An empty folder has no elements to compare, so without this every path would be inside it.
    if (folder.empty()) return false;
    auto elements = [](const fs::path& p) {
        std::vector<std::string> list;
        for (const auto& element : p.lexically_normal()) list.push_back(element.string());
        while (!list.empty() && list.back().empty()) list.pop_back();
        return list;
    };
    std::vector<std::string> inner = elements(path), outer = elements(folder);
    if (inner.size() < outer.size()) return false;
    bool ignoreCase = platform::FileNamesIgnoreCase();
    for (size_t i = 0; i < outer.size(); ++i) {
        bool same = ignoreCase ? EqualsIgnoringAsciiCase(inner[i], outer[i]) : inner[i] == outer[i];
        if (!same) return false;
    }
    return true;
}

// The target is made when missing and held before the copying starts, so all files of the tree are
// written relative to the same held folder.
void CopyPackageFolder(const fs::path& source, const fs::path& target, const std::string& denyList)
{
    CopyTree(source, MakeHeldFolder(target, platform::FolderUse::NewFilesOnly), fs::path(), SplitDenyList(denyList));
}

// Takes a bare file name. Letter case is ignored in both lists, so "Readme" and "Bloom.FX" pass.
bool IsPackageFile(const std::string& fileName)
{
    fs::path path(fileName);
    std::string extension = path.extension().string();
    for (const char* allowed : kPackageExtensions) {
        if (EqualsIgnoringAsciiCase(extension, allowed)) return true;
    }
    for (const char* allowed : kPackageNames) {
        if (EqualsIgnoringAsciiCase(fileName, allowed)) return true;
    }
    return false;
}
