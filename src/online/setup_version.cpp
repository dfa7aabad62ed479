#include "online/setup_version.hpp"

#include "online/version_note.hpp"

#include <optional>
#include <vector>

namespace {

constexpr std::string_view kMarker = CORVANTA_VERSION_NOTE_MARKER;
constexpr size_t kChunkSize = 1 << 20;

// The note's lines when the bytes after a marker hold a whole note: at least one line, each
// "<name>=<value>" ended by a line feed, then a NUL. The marker text alone, as a reader's own
// constant, is followed by a NUL at once and so is no note.
std::optional<std::string> NoteAt(std::string_view bytes)
{
    size_t end = bytes.substr(0, kVersionNoteLimit).find('\0');
    if (end == std::string_view::npos || end == 0 || bytes[end - 1] != '\n') return std::nullopt;
    std::string_view note = bytes.substr(0, end);
    for (size_t start = 0; start < note.size();) {
        size_t lineEnd = note.find('\n', start);
        size_t equals = note.find('=', start);
        if (equals == std::string_view::npos || equals == start || equals > lineEnd) return std::nullopt;
        start = lineEnd + 1;
    }
    return std::string(note);
}

}  // namespace

std::string FindVersionNote(const FileReader& read)
{
    // The window keeps the bytes a note starting near the end of one chunk runs into the next.
    const size_t span = kMarker.size() + kVersionNoteLimit;
    std::vector<char> buffer(kChunkSize);
    std::string window;
    for (uint64_t offset = 0;;) {
        size_t count = read(offset, buffer.data(), buffer.size());
        offset += count;
        window.append(buffer.data(), count);
        const bool atEnd = count == 0;
        const size_t decided = atEnd ? window.size() : (window.size() >= span ? window.size() - span + 1 : 0);
        for (size_t at = window.find(kMarker); at != std::string::npos && at < decided;
             at = window.find(kMarker, at + 1)) {
            if (std::optional<std::string> note = NoteAt(std::string_view(window).substr(at + kMarker.size())))
                return *note;
        }
        if (atEnd) return {};
        window.erase(0, decided);
    }
}

std::string VersionNoteValue(std::string_view note, std::string_view name)
{
    for (size_t start = 0; start < note.size();) {
        size_t lineEnd = note.find('\n', start);
        std::string_view line = note.substr(start, lineEnd - start);
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == '=')
            return std::string(line.substr(name.size() + 1));
        if (lineEnd == std::string_view::npos) break;
        start = lineEnd + 1;
    }
    return {};
}
