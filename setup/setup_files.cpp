#include "setup/setup_files.hpp"

#include <optional>
#include <stdexcept>

#include "platform/files/judged_targets.hpp"
#include "platform/files/new_files.hpp"
#include "platform/files/write_failures.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"
#include "platform/escaped_text.hpp"
#include "platform/sentence.hpp"

namespace setup {

namespace {

// Folders that Setup makes for its records, such as the applications folder, are the user's.
constexpr mode_t kRecordFolderMode = 0755;

std::string WriteFailure(const std::filesystem::path& file, const platform::FolderProblem& problem,
                         const std::error_code& error)
{
    // A refused folder, and a link that is not followed (to a device, a pipe, a folder), are named
    // with where they lead and why.
    if (problem.error == std::errc::operation_not_permitted || problem.error == std::errc::is_a_directory ||
        problem.error == std::errc::too_many_symbolic_link_levels)
        return "Could not write " + platform::EscapedText(file.string()) + ": " + problem.Text() + ".";
    if (problem && !problem.element.empty())
        return "Could not write " + platform::EscapedText(file.string()) + ": " +
               platform::EscapedText(problem.element.string()) + ": " + ErrorText(problem.error.value()) + ".";
    return "Could not write " + platform::EscapedText(file.string()) + ": " + ErrorText(error.value()) + ".";
}

}  // namespace

void WriteWholeFile(const platform::HeldFolder& folder, const std::filesystem::path& relative,
                    std::span<const unsigned char> bytes, mode_t mode)
{
    const std::string name = relative.filename().string();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const std::error_code error = platform::WriteFileBeneath(folder, relative, text, name + ".tmp", mode))
        throw std::runtime_error("Could not write " + platform::EscapedText((folder.Path() / relative).string()) +
                                 ": " + platform::WhyNotWritten({}, name, error) + ".");
}

void WriteWholeFile(const std::filesystem::path& file, std::string_view text, bool makeFolders)
{
    // Through the user's own link at the name, the file it leads to is replaced and the link stays,
    // as the program saves its files; the link's way is never made.
    platform::FolderProblem problem;
    std::string name;
    const std::optional<mode_t> make = makeFolders ? std::optional<mode_t>(kRecordFolderMode) : std::nullopt;
    const platform::HeldFolder folder = platform::HoldFolderOfTarget(file, make, name, problem);
    if (!folder) throw std::runtime_error(WriteFailure(file, problem, problem.error));
    if (const std::error_code error = platform::WriteFileBeneath(folder, name, text, name + ".tmp"))
        throw std::runtime_error("Could not write " + platform::EscapedText(file.string()) + ": " +
                                 platform::WhyNotWritten(folder, name, error) + ".");
}

void ReplaceFile(const std::filesystem::path& file, std::string_view text)
{
    WriteWholeFile(file, text, true);
}

void RemoveFile(const platform::HeldFolder& folder, const std::filesystem::path& relative)
{
    const std::error_code error = platform::RemoveBeneath(folder, relative, false);
    if (error)
        throw std::runtime_error("Could not delete " + platform::EscapedText((folder.Path() / relative).string()) +
                                 ": " + ErrorText(error.value()) + ".");
}

void RemoveFile(const std::filesystem::path& file)
{
    std::error_code error;
    const platform::HeldFolder folder = platform::HoldFolderOf(file, error);
    if (!folder && error == std::errc::no_such_file_or_directory) return;
    if (!folder)
        throw std::runtime_error("Could not delete " + platform::EscapedText(file.string()) + ": " +
                                 ErrorText(error.value()) + ".");
    RemoveFile(folder, file.filename());
}

void RemoveFileQuietly(const std::filesystem::path& file)
{
    try {
        RemoveFile(file);
    } catch (const std::exception& error) {
        SetupLog("%s", platform::ErrorSaid(error));
    }
}

}  // namespace setup
