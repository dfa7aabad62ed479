#include "setup/file_list.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <sstream>

#include "platform/escaped_text.hpp"
#include "platform/files/descriptors.hpp"
#include "platform/files/judged_files.hpp"
#include "platform/files/regular_files.hpp"
#include "platform/wide_text.hpp"
#include "setup/install_names.hpp"
#include "setup/setup_files.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"

namespace setup {

namespace {

// Far more than any installation lists; a larger file is no list of ours.
constexpr uint64_t kLargestFileList = 16 << 20;

}  // namespace

bool FileListOrder::operator()(const std::string& a, const std::string& b) const
{
    return platform::Utf16Less(a, b);
}

bool IsListEntryInside(const std::filesystem::path& folder, const std::string& entry)
{
    if (entry.empty() || entry.find(':') != std::string::npos) return false;
    const std::filesystem::path relative(entry);
    if (relative.has_root_name() || relative.has_root_directory()) return false;
    for (const std::filesystem::path& element : relative)
        if (element == "..") return false;
    const std::filesystem::path joined = folder / relative;
    return PathIsInside(joined, folder) && !PathIsInside(folder, joined);
}

namespace {

// Why the list that is there could not be read in full, to follow "Could not read <list>: ", or
// empty.
std::string UnreadList(const platform::HeldFolder& folder, FileList& list, platform::FolderProblem& refusal)
{
    // The user's own link is followed and judged where it leads, as every file of theirs is.
    platform::FolderProblem problem;
    const platform::UniqueDescriptor file(platform::OpenJudgedFile(folder, kFileListName, problem));
    const std::error_code error = problem.error;
    if (file.fd < 0 && error == std::errc::no_such_file_or_directory) return {};
    // Refused, or a link to a device, a pipe or a folder, which is not followed.
    if (file.fd < 0 && (error == std::errc::operation_not_permitted || error == std::errc::not_supported)) {
        refusal = problem;
        return {};
    }
    if (file.fd < 0) return error == std::errc::not_supported ? "it is not a plain file" : ErrorText(error.value());
    std::string text;
    errno = 0;
    if (!platform::ReadRegularFile(file.fd, kLargestFileList, text)) {
        const int code = errno;
        struct stat facts {};
        if (fstat(file.fd, &facts) == 0 && static_cast<uint64_t>(facts.st_size) > kLargestFileList)
            return "it is larger than 16 MiB, more than any list Setup writes";
        return code != 0 ? ErrorText(code) : "it could not be read to its end";
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (IsListEntryInside(folder.Path(), line))
            list.insert(line);
        else
            SetupLog("Ignored an entry of %s that is outside the installation folder: %s",
                     platform::Said(kFileListName), platform::Name(line));
    }
    return {};
}

}  // namespace

std::string FileListProblem(const platform::HeldFolder& folder, FileList& list)
{
    platform::FolderProblem refusal;
    const std::string why = UnreadList(folder, list, refusal);
    // A list refused is named as every refused file is: not as one that could not be read.
    if (refusal) return refusal.Text();
    if (why.empty()) return {};
    return "Could not read " + platform::EscapedText((folder.Path() / kFileListName).string()) + ": " + why;
}

FileList ReadFileList(const platform::HeldFolder& folder)
{
    FileList list;
    if (const std::string problem = FileListProblem(folder, list); !problem.empty())
        SetupLog("%s. It counts as empty.", platform::Said(problem));
    return list;
}

std::string FileListText(const platform::HeldFolder& folder, const FileList& list)
{
    std::string text;
    for (const std::string& entry : list) {
        if (!IsListEntryInside(folder.Path(), entry)) {
            SetupLog("Left an entry outside the installation folder out of %s: %s", platform::Said(kFileListName),
                     platform::Name(entry));
            continue;
        }
        struct stat facts {};
        if (platform::LookBeneath(folder, entry, facts)) text += entry + "\r\n";
    }
    return text;
}

void WriteFileList(const platform::HeldFolder& folder, const FileList& list)
{
    // Read through the user's own link, and written where it leads.
    WriteWholeFile(folder.Path() / kFileListName, FileListText(folder, list), false);
}

}  // namespace setup
