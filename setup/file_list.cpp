#include "setup/file_list.hpp"

#include <fstream>

#include "platform/wide_text.hpp"
#include "setup/install_names.hpp"
#include "setup/setup_files.hpp"
#include "setup/setup_log.hpp"

namespace setup {

namespace {

std::u16string CodeUnits(const std::string& text)
{
    std::u16string units;
    for (const wchar_t c : platform::WideFromUtf8(text)) {
        const char32_t point = static_cast<char32_t>(c);
        if (point < 0x10000) {
            units += static_cast<char16_t>(point);
            continue;
        }
        units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    }
    return units;
}

}  // namespace

bool FileListOrder::operator()(const std::string& a, const std::string& b) const
{
    const int order = CodeUnits(a).compare(CodeUnits(b));
    return order != 0 ? order < 0 : a < b;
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

FileList ReadFileList(const std::filesystem::path& folder)
{
    FileList list;
    std::ifstream file(folder / kFileListName, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        while (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (IsListEntryInside(folder, line))
            list.insert(line);
        else
            SetupLog(std::string("Ignored an entry of ") + kFileListName +
                     " that is outside the installation folder: " + line);
    }
    return list;
}

std::string FileListText(const std::filesystem::path& folder, const FileList& list)
{
    std::string text;
    for (const std::string& entry : list) {
        if (!IsListEntryInside(folder, entry)) {
            SetupLog(std::string("Left an entry outside the installation folder out of ") + kFileListName + ": " +
                     entry);
            continue;
        }
        std::error_code error;
        if (std::filesystem::exists(folder / entry, error)) text += entry + "\r\n";
    }
    return text;
}

void WriteFileList(const std::filesystem::path& folder, const FileList& list)
{
    WriteWholeFile(folder / kFileListName, FileListText(folder, list));
}

}  // namespace setup
