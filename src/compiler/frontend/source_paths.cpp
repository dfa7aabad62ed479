#include "compiler/frontend/source_paths.hpp"

#include <system_error>

namespace fxlang {

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(const std::string& text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

namespace {

void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool is_high_surrogate(uint32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool is_low_surrogate(uint32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

}  // namespace

// Handles both UTF-16 (Windows) and UTF-32 wide strings; a broken surrogate or a value past
// the Unicode range becomes U+FFFD.
std::string utf8_from_wide(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = static_cast<uint32_t>(text[i]);
    if (is_high_surrogate(code) && i + 1 < text.size() &&
        is_low_surrogate(static_cast<uint32_t>(text[i + 1]))) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (is_high_surrogate(code) || is_low_surrogate(code) || code > 0x10FFFF) {
      code = 0xFFFD;
    }
    append_utf8(out, code);
  }
  return out;
}

std::filesystem::path written_name_path(const std::string& written) {
  std::string name = written;
  for (char& c : name)
    if (c == '\\') c = '/';
  return path_from_utf8(name);
}

std::string last_name_component(const std::string& file) {
  const size_t separator = file.find_last_of("/\\");
  return separator == std::string::npos ? file : file.substr(separator + 1);
}

std::filesystem::path resolve_source_path(const std::string& reading_file,
                                          const std::filesystem::path& name,
                                          const std::vector<std::filesystem::path>& folders) {
  std::error_code error;
  std::filesystem::path candidate = written_name_path(reading_file).parent_path() / name;
  if (std::filesystem::exists(candidate, error)) return candidate;
  for (const std::filesystem::path& folder : folders) {
    candidate = folder / name;
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  return candidate;
}

bool same_source_file(const std::string& first, const std::string& second) {
  const std::filesystem::path a = written_name_path(first);
  const std::filesystem::path b = written_name_path(second);
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace fxlang
