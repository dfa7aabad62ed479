#pragma once

// The installation's file list "Halvorind-Setup.files": every file the setup program put into
// the folder, as paths relative to it, one a line in UTF-8 with CR LF, sorted by UTF-16 code
// units as the former product's setup sorted them. The uninstall deletes what it names.

#include <filesystem>
#include <set>
#include <string>

#include "platform/files/held_folder.hpp"

namespace setup {

// Plain UTF-16 code-unit order of the texts (so U+10000 and above sort before U+E000..U+FFFF);
// texts that read alike (ill-formed UTF-8) fall back to byte order, so no two names merge.
struct FileListOrder {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Entries relative to the installation folder, with "/" between elements.
using FileList = std::set<std::string, FileListOrder>;

// Not empty, no ":", no root, no ".." element, and inside the folder without being the folder.
bool IsListEntryInside(const std::filesystem::path& folder, const std::string& entry);
// Adds the entries of the folder's list to the list; a missing list adds none. Why the list
// could not be read in full, when it is there, with nothing added then: a list read in part would
// have its other files taken for no installation's. That is "Could not read <list>: <why>" for a
// list that cannot be read, is no plain file or is larger than any list could be, and the
// refusal for one that the judgement refuses, or where the user's link leads: "<list> leads to
// <where>, which belongs to another user". Entries outside the folder are logged and left out.
std::string FileListProblem(const platform::HeldFolder& folder, FileList& list);
// The list in the folder; empty when there is none, and when it cannot be read in full (logged
// with why): an install then writes it afresh.
FileList ReadFileList(const platform::HeldFolder& folder);
// The list's text: the entries inside the folder whose files exist, in order.
std::string FileListText(const platform::HeldFolder& folder, const FileList& list);
// Writes FileListText as the folder's list; throws "Could not write <file>: <why>.".
void WriteFileList(const platform::HeldFolder& folder, const FileList& list);

}  // namespace setup
