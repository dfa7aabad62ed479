#include "core/settings_file.hpp"
#include "platform/escaped_text.hpp"

#include <string>

#include "core/atomic_file.hpp"
#include "core/data_folder.hpp"
#include "core/log.hpp"

bool ReadSettingsForEdit(const std::filesystem::path& file, IniDocument& document)
{
    std::string text;
    switch (ReadIniFile(file, text, kSettingsLeftOut)) {
    case FileState::Unreadable:
        Log(LogWarning, "Could not read %s, so it is left unchanged.", platform::Name(file));
        return false;
    case FileState::Refused: return false;
    case FileState::Missing:
    case FileState::Read: break;
    }
    document = IniDocument::Parse(std::move(text));
    return true;
}

namespace {

bool InsideDataFolder(const std::filesystem::path& file)
{
    const std::string relative = file.lexically_relative(DataFolder()).string();
    return !relative.empty() && relative.rfind("..", 0) != 0;
}

}  // namespace

bool WriteSettingsDocument(const std::filesystem::path& file, const IniDocument& document)
{
    // Another user's install keeps no settings of this user's, as the start said once.
    if (!DataFolderWritable() && InsideDataFolder(file)) return false;
    if (WriteFileAtomically(file, document.Serialize())) return true;
    Log(LogWarning, "Could not write %s.", platform::Name(file));
    return false;
}
