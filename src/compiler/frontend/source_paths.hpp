#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fxlang {

// Effect texts name files in UTF-8; these convert without the process locale.
std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(const std::string& text);

// A file name as written in an effect, where "\" and "/" both separate folders.
std::filesystem::path written_name_path(const std::string& written);

// Last component of a file name, splitting at "\" and "/" alike.
std::string last_name_component(const std::string& file);

// The name beside the file being read, else in the first search folder where something
// exists that is not another user's entry in a folder others can change; none when there is no
// such file.
std::optional<std::filesystem::path> find_source_file(const std::string& reading_file,
                                                      const std::filesystem::path& name,
                                                      const std::vector<std::filesystem::path>& folders);

// The file found so, else the last candidate tried.
std::filesystem::path resolve_source_path(const std::string& reading_file, const std::filesystem::path& name,
                                          const std::vector<std::filesystem::path>& folders);

// Whether two spellings name one file: equal once normalised, or the same file on disk.
bool same_source_file(const std::string& first, const std::string& second);

}  // namespace fxlang
