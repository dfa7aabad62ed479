#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/descriptors.hpp"
#include "platform/files/held_folder.hpp"

namespace fxlang {

// Effect texts name files in UTF-8; these convert without the process locale.
std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(const std::string& text);

// A file name as written in an effect, where "\" and "/" both separate folders.
std::filesystem::path written_name_path(const std::string& written);

// Last component of a file name, splitting at "\" and "/" alike.
std::string last_name_component(const std::string& file);

// A file name in the language's own string escapes, as a "#line" marker and __FILE__ carry it, so
// that the lexer that decodes strings reads back the name as it was, whatever it holds: quotes
// and backslashes take a backslash, control bytes three octal digits (so that no digit after them
// joins the escape), and every other byte stays.
std::string string_escaped(const std::string& name);

// A folder or file that an include, exists or the read of the effect itself passed over because
// others can change it, a folder on the way to it, or where a link of it leads.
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

// What a lookup found: the path as the search joined it, and the file opened for reading through
// the judgement of files (see platform::OpenJudgedFile), to be read from there and nowhere else;
// -1 for what is there but cannot be read (a folder, pipe or device, a file this user may not
// open, a walk that failed on the way), with the problem that names it.
struct found_source {
  std::filesystem::path path;
  platform::UniqueDescriptor file;
  platform::FolderProblem problem;
};

// The name beside the file being read, else in the first held search folder, where there is
// anything: a file that passes the judgement of files, or something that cannot be read, which
// ends the search as well, so that a same-named file further on never takes its place; none
// when there is nothing. A candidate that the judgement refuses (another user's, one that others
// can change, in a folder that others can change, or where a link of it leads to such a place)
// is passed over, and named in left_out, so that it can neither be used nor hide the user's own
// file further on.
std::optional<found_source> find_source_file(const std::string& reading_file, const std::filesystem::path& name,
                                             const std::vector<platform::HeldFolder>& folders,
                                             std::vector<folder_left_out>* left_out = nullptr);

// Why what a lookup found cannot be read, as ": " and the problem that names it; empty when it
// can, or when it is a folder, pipe or device, which its name alone tells.
std::string why_unread(const found_source& found);

// The file to preprocess, opened through the judgement of files; -1 when there is none that
// passes, and one that the judgement refuses is named in left_out, one that is there but cannot
// be read in unread.
platform::UniqueDescriptor open_source_file(const std::filesystem::path& path,
                                            std::vector<folder_left_out>* left_out = nullptr,
                                            platform::FolderProblem* unread = nullptr);

// Whether two spellings name one file: equal once normalised, or the same file on disk.
bool same_source_file(const std::string& first, const std::string& second);

}  // namespace fxlang
