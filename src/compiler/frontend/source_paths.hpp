#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/held_folder.hpp"

namespace fxlang {

// Effect texts name files in UTF-8; these convert without the process locale.
std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(const std::string& text);

// A file name as written in an effect, where "\" and "/" both separate folders.
std::filesystem::path written_name_path(const std::string& written);

// Last component of a file name, splitting at "\" and "/" alike.
std::string last_name_component(const std::string& file);

// A folder that an include or exists passed over because others can change it.
struct folder_left_out {
  std::filesystem::path folder;
  platform::FolderProblem problem;
};

// One name looked for: the file whose directive asked and the name as written (with "/"), both
// UTF-8. What it finds depends on the folders, so a compiled result is only reused when every
// lookup still finds the same file.
struct source_lookup {
  std::string reading_file;
  std::string name;
  std::string found;  // the file it found as UTF-8; empty when none
};

// The name beside the file being read, else in the first held search folder, where something
// exists that is not another user's entry in a folder others can change; none when there is no
// such file. The folder of each candidate is judged as a search folder is, also when the name
// leads into a subfolder or out of the folder: one that others can change is passed over and
// named in left_out.
std::optional<std::filesystem::path> find_source_file(const std::string& reading_file,
                                                      const std::filesystem::path& name,
                                                      const std::vector<platform::HeldFolder>& folders,
                                                      std::vector<folder_left_out>* left_out = nullptr);

// Whether two spellings name one file: equal once normalised, or the same file on disk.
bool same_source_file(const std::string& first, const std::string& second);

}  // namespace fxlang
