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

namespace {

// The folder of a candidate, judged as a search folder is: the held folder itself, a folder
// below it reached from it, or, for a name that stands alone, the name's folder from "/".
platform::HeldFolder hold_candidate_folder(const platform::HeldFolder& base, const std::filesystem::path& name,
                                           platform::FolderProblem& problem)
{
  if (name.has_root_path())
    return platform::HeldFolder::Open(name.parent_path(), problem, platform::FolderUse::NewFilesOnly);
  if (!name.has_parent_path()) return base;
  return base.OpenBelow(name.parent_path(), problem, platform::FolderUse::NewFilesOnly);
}

// Another user's entry in a folder that others can change is passed over, as the reader would
// refuse it: whoever planted it could otherwise stop the user's own file further on being used.
bool counts(const std::filesystem::path& candidate)
{
  std::error_code error;
  if (!std::filesystem::exists(candidate, error)) return false;
  const int fd = platform::OpenRegularFile(candidate, error);
  if (fd >= 0) close(fd);
  return fd >= 0 || error != std::errc::operation_not_permitted;
}

void name_left_out(const std::filesystem::path& folder, const platform::FolderProblem& problem,
                   std::vector<folder_left_out>* left_out)
{
  if (left_out == nullptr || !problem || problem.error != std::errc::operation_not_permitted) return;
  for (const folder_left_out& named : *left_out)
    if (named.folder == folder) return;
  left_out->push_back({folder, problem});
}

std::optional<std::filesystem::path> look_in(const platform::HeldFolder& base, const std::filesystem::path& candidate,
                                             const std::filesystem::path& name, std::vector<folder_left_out>* left_out)
{
  platform::FolderProblem problem;
  if (!hold_candidate_folder(base, name, problem)) {
    name_left_out(candidate.parent_path().lexically_normal(), problem, left_out);
    return std::nullopt;
  }
  if (counts(candidate)) return candidate;
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> find_source_file(const std::string& reading_file,
                                                      const std::filesystem::path& name,
                                                      const std::vector<platform::HeldFolder>& folders,
                                                      std::vector<folder_left_out>* left_out)
{
  // The folder of the file being read is judged afresh: an included file may lie in a subfolder.
  const std::filesystem::path reading_folder = written_name_path(reading_file).parent_path();
  platform::FolderProblem problem;
  const platform::HeldFolder beside = platform::HeldFolder::Open(reading_folder.empty() ? "." : reading_folder, problem,
                                                                 platform::FolderUse::NewFilesOnly);
  if (beside) {
    if (auto found = look_in(beside, reading_folder / name, name, left_out)) return found;
  } else {
    name_left_out(reading_folder.lexically_normal(), problem, left_out);
  }
  for (const platform::HeldFolder& folder : folders)
    if (auto found = look_in(folder, folder.Path() / name, name, left_out)) return found;
  return std::nullopt;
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
