#include "setup/setup_window_state.hpp"

#include <cstring>

#include "platform/wide_text.hpp"

namespace setup {

SetupWindowState Window;

std::filesystem::path FolderFromField()
{
    return std::filesystem::path(Window.folderField).lexically_normal();
}

void SetFolderField(const std::string& text)
{
    size_t length = 0;
    // Whole UTF-8 sequences only, so a cut never leaves half a character.
    while (length < text.size()) {
        bool valid = false;
        const size_t next = platform::Utf8SequenceAt(std::string_view(text).substr(length), valid);
        if (length + next >= sizeof Window.folderField) break;
        length += next;
    }
    std::memcpy(Window.folderField, text.data(), length);
    Window.folderField[length] = '\0';
}

}  // namespace setup
