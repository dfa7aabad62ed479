#include "compiler/frontend/source_paths.hpp"

#include <system_error>
#include <utility>

#include "platform/files/judged_files.hpp"

namespace fxlang {

std::string string_escaped(const std::string& name)
{
  std::string quoted;
  quoted.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += '\\';
      quoted += static_cast<char>('0' + (byte >> 6));
      quoted += static_cast<char>('0' + ((byte >> 3) & 7));
      quoted += static_cast<char>('0' + (byte & 7));
    } else {
      quoted += c;
    }
  }
  return quoted;
}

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

namespace {

// A refused candidate is named once, by what the problem names: the folder or file that others
// can change, or the name whose link leads to such a place.
void name_left_out(const platform::FolderProblem& problem, std::vector<folder_left_out>* left_out)
{
  if (left_out == nullptr || !problem || problem.error != std::errc::operation_not_permitted) return;
  for (const folder_left_out& named : *left_out)
    if (named.folder == problem.element) return;
  left_out->push_back({problem.element, problem});
}

// A candidate ends the search when anything is there: a file that passes, or whatever cannot be
// opened or looked at. Only nothing there, or a refused file, is passed over.
std::optional<found_source> candidate_found(std::filesystem::path candidate, int fd,
                                            const platform::FolderProblem& problem,
                                            std::vector<folder_left_out>* left_out)
{
  platform::UniqueDescriptor file(fd);
  if (file.fd >= 0) return found_source{std::move(candidate), std::move(file), {}};
  if (problem.error == std::errc::not_supported || platform::ThereButUnreadable(problem))
    return found_source{std::move(candidate), std::move(file), problem};
  name_left_out(problem, left_out);
  return std::nullopt;
}

}  // namespace

std::optional<found_source> find_source_file(const std::string& reading_file, const std::filesystem::path& name,
                                             const std::vector<platform::HeldFolder>& folders,
                                             std::vector<folder_left_out>* left_out)
{
  // Beside the file being read, judged from "/": an included file may lie in a subfolder.
  const std::filesystem::path beside = written_name_path(reading_file).parent_path() / name;
  platform::FolderProblem problem;
  int fd = platform::OpenJudgedFile(beside, problem);
  if (auto found = candidate_found(beside, fd, problem, left_out)) return found;
  for (const platform::HeldFolder& folder : folders) {
    fd = platform::OpenJudgedFile(folder, name, problem);
    if (auto found = candidate_found(folder.Path() / name, fd, problem, left_out)) return found;
  }
  return std::nullopt;
}

std::string why_unread(const found_source& found)
{
  // A folder, pipe or device at the name says enough by the name alone.
  return platform::ThereButUnreadable(found.problem) ? ": " + found.problem.Text() : std::string();
}

platform::UniqueDescriptor open_source_file(const std::filesystem::path& path, std::vector<folder_left_out>* left_out,
                                            platform::FolderProblem* unread)
{
  platform::FolderProblem problem;
  platform::UniqueDescriptor file(platform::OpenJudgedFile(path, problem));
  name_left_out(problem, left_out);
  if (unread != nullptr) *unread = platform::ThereButUnreadable(problem) ? problem : platform::FolderProblem{};
  return file;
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
