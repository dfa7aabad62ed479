/*
 * Reads and edits INI text as a list of lines rather than a parsed tree. Parse splits the text and
 * notes its byte-order mark and line ending, Find locates a key line by scanning from the top, and
 * Get and Set both build on Find. Set changes one line or inserts new ones, and Serialize joins
 * the lines again.
 */
#include "core/ini_document.hpp"

#include "core/text_helpers.hpp"

namespace {

bool IsBlank(std::string_view line)
{
    return TrimBlanksView(line).empty();
}

// Looser than HeaderName: "[Video" without a closing bracket still ends the section before it,
// although it names none.
bool OpensSection(std::string_view line)
{
    const std::string_view trimmed = TrimBlanksView(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

// The section name of a header line; false for lines that are no header.
bool HeaderName(std::string_view line, std::string_view& name)
{
    const std::string_view trimmed = TrimBlanksView(line);
    if (trimmed.empty() || trimmed.front() != '[') return false;
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return false;
    // Text after the first closing bracket is ignored: "[ Video ] x" gives "Video".
    name = TrimBlanksView(trimmed.substr(1, close - 1));
    return true;
}

bool KeyOfLine(std::string_view line, std::string_view& key)
{
    if (OpensSection(line)) return false;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    // Comment signs get no special treatment: "; a=1" has the key "; a" and so does not match "a".
    key = TrimBlanksView(line.substr(0, equals));
    return true;
}

bool IsHeaderOf(std::string_view line, std::string_view section)
{
    std::string_view name;
    return HeaderName(line, name) && EqualsIgnoringAsciiCase(name, section);
}

std::string SingleLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

}  // namespace

IniDocument IniDocument::Parse(std::string text)
{
    IniDocument document;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        document.byteOrderMark = text.substr(0, 3);
        text.erase(0, 3);
    }
    // One CR LF anywhere selects CR LF for the whole document, as does an empty text.
    document.newline = text.empty() || text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        document.lines.push_back(std::move(line));
        // Steps past the line feed. Text ending in one adds no empty last line: "a\n" gives just
        // "a".
        start = end + 1;
    }
    // A last line still ending in a carriage return would, followed by LF, read back as a CR LF
    // line end that drops it; followed by CR LF it keeps it.
    if (!document.lines.empty() && !document.lines.back().empty() && document.lines.back().back() == '\r')
        document.newline = "\r\n";
    return document;
}

std::size_t IniDocument::Find(std::string_view section, std::string_view key) const
{
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsBlank(line)) continue;
        if (OpensSection(line)) {
            // Recomputed at each header, so when a section name appears twice the keys under both
            // are searched.
            inside = IsHeaderOf(line, section);
            continue;
        }
        std::string_view lineKey;
        if (inside && KeyOfLine(line, lineKey) && EqualsIgnoringAsciiCase(lineKey, key)) return i;
    }
    return NotFound;
}

bool IniDocument::Get(std::string_view section, std::string_view key, std::string& value) const
{
    const std::size_t index = Find(section, key);
    if (index == NotFound) return false;
    const std::string_view line = lines[index];
    // Find returns only lines that hold an equals sign, so the search cannot fail here. The first
    // one splits: "a=b=c" gives "b=c".
    value = std::string(TrimBlanksView(line.substr(line.find('=') + 1)));
    return true;
}

void IniDocument::Set(std::string_view rawSection, std::string_view rawKey, std::string_view rawValue)
{
    // Cleaned before the lookup, so that Find compares the same text that would be written.
    const std::string section = SingleLine(rawSection);
    const std::string key = SingleLine(rawKey);
    const std::string value = SingleLine(rawValue);
    dirty = true;

    const std::size_t found = Find(section, key);
    if (found != NotFound) {
        std::string& line = lines[found];
        const std::size_t afterEquals = line.find('=') + 1;
        // Keeps the blanks after the equals sign: "a =  1" set to 2 becomes "a =  2". Everything
        // from the old value to the line's end is replaced, a trailing remark included.
        const std::size_t valueStart = line.find_first_not_of(" \t", afterEquals);
        if (valueStart != std::string::npos) line.erase(valueStart);
        line += value;
        return;
    }

    std::size_t header = 0;
    while (header < lines.size() && !IsHeaderOf(lines[header], section)) ++header;
    if (header == lines.size()) {
        // Separates the new section from what precedes it, unless the document is empty or already
        // ends in a blank line.
        if (!lines.empty() && !IsBlank(lines.back())) lines.emplace_back();
        lines.push_back("[" + section + "]");
        header = lines.size() - 1;
    }
    // The new key goes at the end of the section's first block, before a blank line or the next
    // header: adding y to "[A]", "x=1", "", "[B]" inserts at index 2, leaving the gap before
    // "[B]".
    std::size_t insertAt = header + 1;
    while (insertAt < lines.size() && !IsBlank(lines[insertAt]) && !OpensSection(lines[insertAt])) {
        ++insertAt;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
}

std::string IniDocument::Serialize() const
{
    std::string text = byteOrderMark;
    for (const std::string& line : lines) {
        text += line;
        // Each line gets the ending, so a last line that had none gains one.
        text += newline;
    }
    return text;
}
