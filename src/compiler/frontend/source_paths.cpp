#include "compiler/frontend/source_paths.hpp"

#include <system_error>

namespace fxlang {

std::string path_to_utf8(const std::filesystem::path& path)
{
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path path_from_utf8(const std::string& text)
{
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::filesystem::path written_name_path(const std::string& written)
{
  std::string name = written;
  for (char& c : name)
    if (c == '\\') c = '/';
  return path_from_utf8(name);
}

std::string last_name_component(const std::string& file)
{
  const size_t separator = file.find_last_of("/\\");
  return separator == std::string::npos ? file : file.substr(separator + 1);
}

std::filesystem::path resolve_source_path(const std::string& reading_file, const std::filesystem::path& name,
                                          const std::vector<std::filesystem::path>& folders)
{
  std::error_code error;
  std::filesystem::path candidate = written_name_path(reading_file).parent_path() / name;
  if (std::filesystem::exists(candidate, error)) return candidate;
  for (const std::filesystem::path& folder : folders) {
    candidate = folder / name;
    if (std::filesystem::exists(candidate, error)) return candidate;
  }
  return candidate;
}

bool same_source_file(const std::string& first, const std::string& second)
{
  const std::filesystem::path a = written_name_path(first);
  const std::filesystem::path b = written_name_path(second);
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace fxlang
