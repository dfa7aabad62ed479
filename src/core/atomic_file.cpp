#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "core/data_folder.hpp"
#include "core/log.hpp"
#include "core/own_file_left_out.hpp"
#include "platform/files/judged_targets.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/own_files.hpp"
#include "platform/files/write_failures.hpp"
#include "platform/escaped_text.hpp"

namespace {

// A folder, device or pipe in a file's place reads as unreadable: it could be endless. The user's
// own link is read where it leads; a file that others could have changed, or a link leading where
// they can change things, is named once and left out.
FileState ReadWholeFile(const std::filesystem::path& path, std::string& text, uint64_t limit, std::error_code& error,
                        std::string_view consequence = {})
{
    platform::FolderProblem problem;
    if (platform::ReadOwnFile(path, limit, text, error, problem)) return FileState::Read;
    if (problem) {
        WarnOfOwnFileLeftOut(problem, consequence);
        return FileState::Refused;
    }
    // A file on the way where a folder belongs leaves no room for one: nothing is there.
    const bool nothing = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
    return nothing ? FileState::Missing : FileState::Unreadable;
}

// Tells why an INI file was not read when its size is the reason.
void WarnWhenTooLarge(const std::filesystem::path& path, const std::error_code& error)
{
    if (error != std::errc::file_too_large) return;
    Log(LogWarning,
        "Could not read %s: it is larger than the %llu MB that Corvanta reads of a settings or preset file, so "
        "it was left as it is.",
        platform::Name(path), static_cast<unsigned long long>(kLargestIniFile >> 20));
}

}  // namespace

namespace {

// What a failed save met: the file at its name, its folder and the file system, as far as they
// bear on whether the save could work now. The room left counts only when the disk was full.
std::vector<int64_t> StampOf(const platform::HeldFolder& folder, const std::string& name, bool withRoom)
{
    std::vector<int64_t> stamp;
    const auto add = [&](const struct stat& facts) {
        stamp.insert(stamp.end(), {static_cast<int64_t>(facts.st_dev), static_cast<int64_t>(facts.st_ino),
                                   static_cast<int64_t>(facts.st_mode), static_cast<int64_t>(facts.st_uid),
                                   static_cast<int64_t>(facts.st_gid), static_cast<int64_t>(facts.st_nlink),
                                   static_cast<int64_t>(facts.st_size), facts.st_mtim.tv_sec, facts.st_mtim.tv_nsec,
                                   facts.st_ctim.tv_sec, facts.st_ctim.tv_nsec});
    };
    struct stat facts {};
    if (fstatat(folder.Descriptor(), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0) add(facts);
    stamp.push_back(-1);
    if (fstat(folder.Descriptor(), &facts) == 0) add(facts);
    struct statvfs room {};
    if (fstatvfs(folder.Descriptor(), &room) == 0) {
        stamp.push_back(static_cast<int64_t>(room.f_flag));
        if (withRoom) stamp.push_back(static_cast<int64_t>(room.f_bavail));
    }
    return stamp;
}

struct FailedSave {
    size_t text = 0;
    std::vector<int64_t> stamp;
    bool withRoom = false;
    std::string why;
};

struct FailedSaves {
    std::mutex lock;
    std::map<std::filesystem::path, FailedSave> last;
    std::set<std::pair<std::filesystem::path, std::string>> said;
};

FailedSaves& TheFailedSaves()
{
    static FailedSaves saves;
    return saves;
}

// Another user's install keeps nothing of this user's, which the start says once for all its files.
bool InUnwritableDataFolder(const std::filesystem::path& file)
{
    if (DataFolderWritable()) return false;
    const std::string relative = file.lexically_relative(DataFolder()).string();
    return !relative.empty() && relative.rfind("..", 0) != 0;
}

// A link to a folder, a loop of links, or a folder or link the judgement refused.
bool IsRefusal(const std::error_code& error)
{
    return error == std::errc::operation_not_permitted || error == std::errc::is_a_directory ||
           error == std::errc::too_many_symbolic_link_levels;
}

}  // namespace

bool FirstSaidOfFailedSave(const std::filesystem::path& target, const std::string& why)
{
    if (InUnwritableDataFolder(target)) return false;
    FailedSaves& saves = TheFailedSaves();
    const std::lock_guard<std::mutex> hold(saves.lock);
    return saves.said.insert({target, why}).second;
}

std::string FileStateText(const std::filesystem::path& path)
{
    struct stat facts {};
    if (lstat(path.c_str(), &facts) != 0) return "missing";
    return std::to_string(facts.st_dev) + ":" + std::to_string(facts.st_ino) + ":" + std::to_string(facts.st_size) +
           ":" + std::to_string(facts.st_mtim.tv_sec) + "." + std::to_string(facts.st_mtim.tv_nsec) + ":" +
           std::to_string(facts.st_ctim.tv_sec) + "." + std::to_string(facts.st_ctim.tv_nsec);
}

SaveOutcome SaveFileAtomically(const std::filesystem::path& target, std::string_view text, SaveAsked asked,
                               std::filesystem::perms permissions, platform::FileFor forWhom)
{
    SaveOutcome outcome;
    // Saved through the user's own link, the file it leads to is replaced and the link stays.
    platform::FolderProblem problem;
    std::string name;
    const platform::HeldFolder folder = platform::HoldFolderOfTarget(target, 0777, name, problem);
    if (!folder && IsRefusal(problem.error)) {
        WarnOfOwnFileNotWritten(target, problem);
        outcome.why = problem.Text();
        return outcome;
    }
    outcome.tried = true;
    if (!folder) {
        outcome.why = platform::WhyNotWritten(folder, target.filename().string(), problem.error);
        outcome.first = FirstSaidOfFailedSave(target, outcome.why);
        return outcome;
    }
    FailedSaves& saves = TheFailedSaves();
    const size_t hash = std::hash<std::string_view>{}(text);
    if (asked == SaveAsked::WhenChanged) {
        const std::lock_guard<std::mutex> hold(saves.lock);
        const auto failed = saves.last.find(target);
        if (failed != saves.last.end() && failed->second.text == hash &&
            failed->second.stamp == StampOf(folder, name, failed->second.withRoom)) {
            outcome.why = failed->second.why;
            outcome.tried = false;
            return outcome;
        }
    }
    const std::error_code error =
        platform::WriteFileBeneath(folder, name, text, name + ".tmp", static_cast<mode_t>(permissions), forWhom);
    const std::lock_guard<std::mutex> hold(saves.lock);
    if (!error) {
        saves.last.erase(target);
        outcome.written = true;
        return outcome;
    }
    outcome.why = platform::WhyNotWritten(folder, name, error);
    const bool full = error == std::errc::no_space_on_device || error.value() == EDQUOT;
    saves.last[target] = {hash, StampOf(folder, name, full), full, outcome.why};
    outcome.first = !InUnwritableDataFolder(target) && saves.said.insert({target, outcome.why}).second;
    return outcome;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view text, std::filesystem::perms permissions,
                         platform::FileFor forWhom)
{
    return SaveFileAtomically(target, text, SaveAsked::WhenChanged, permissions, forWhom).written;
}

std::string ReadFileText(const std::filesystem::path& path)
{
    std::string text;
    std::error_code error;
    ReadWholeFile(path, text, UINT64_MAX, error);
    return text;
}

FileState ReadExistingFile(const std::filesystem::path& path, std::string& text, uint64_t limit, std::error_code* why,
                           std::string_view consequence)
{
    std::error_code error;
    const FileState state = ReadWholeFile(path, text, limit, error, consequence);
    if (why) *why = error;
    return state;
}

FileState ReadIniFile(const std::filesystem::path& path, std::string& text, std::string_view consequence)
{
    std::error_code error;
    platform::FolderProblem problem;
    if (platform::ReadOwnFile(path, kLargestIniFile, text, error, problem)) return FileState::Read;
    if (problem) {
        WarnOfOwnFileLeftOut(problem, consequence);
        return FileState::Refused;
    }
    if (error == std::errc::no_such_file_or_directory) return FileState::Missing;
    WarnWhenTooLarge(path, error);
    return FileState::Unreadable;
}

std::string ReadIniText(const std::filesystem::path& path)
{
    std::string text;
    ReadIniFile(path, text, {});
    return text;
}
