#include "compiler/frontend/source_paths.hpp"

#include <unistd.h>

#include <system_error>

#include "platform/files/regular_files.hpp"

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

std::optional<std::filesystem::path> find_source_file(const std::string& reading_file,
                                                      const std::filesystem::path& name,
                                                      const std::vector<std::filesystem::path>& folders)
{
  // Another user's entry in a folder that others can change is passed over, as the reader would
  // refuse it: whoever planted it could otherwise stop the user's own file further on being used.
  const auto counts = [](const std::filesystem::path& candidate) {
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) return false;
    const int fd = platform::OpenRegularFile(candidate, error);
    if (fd >= 0) close(fd);
    return fd >= 0 || error != std::errc::operation_not_permitted;
  };
  const std::filesystem::path beside = written_name_path(reading_file).parent_path() / name;
  if (counts(beside)) return beside;
  for (const std::filesystem::path& folder : folders)
    if (counts(folder / name)) return folder / name;
  return std::nullopt;
}

std::filesystem::path resolve_source_path(const std::string& reading_file, const std::filesystem::path& name,
                                          const std::vector<std::filesystem::path>& folders)
{
  if (const auto found = find_source_file(reading_file, name, folders)) return *found;
  return folders.empty() ? written_name_path(reading_file).parent_path() / name : folders.back() / name;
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
