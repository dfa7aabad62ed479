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
        // Said once of the file as it stands, as every change of a setting comes here.
        if (FirstSaidOfFailedSave(file, "unreadable " + FileStateText(file)))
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
    // Said once for each cause in a run: the settings are saved at every change of one.
    const SaveOutcome saved = SaveFileAtomically(file, document.Serialize());
    if (saved.written) return true;
    if (saved.first) Log(LogWarning, "Could not write %s: %s.", platform::Name(file), platform::Said(saved.why));
    return false;
}
