#include <new>
#include <utility>

#include "compiler/frontend/preprocessor.hpp"
#include "compiler/frontend/source_paths.hpp"
#include "platform/files/regular_files.hpp"

namespace fxlang {

namespace {

// Sizes are handled as 32-bit signed values downstream, and the appended line feed must fit.
constexpr uint64_t largest_source_file = 0x7FFFFFFE;

}  // namespace

// Only regular files: an include naming a pipe or a device could block or never end.
bool load_text_file(int fd, std::string& text)
{
  std::string bytes;
  try {
    if (!platform::ReadRegularFile(fd, largest_source_file, bytes)) return false;
    bytes += '\n';
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  text = std::move(bytes);
  return true;
}

bool load_text_file(const std::filesystem::path& path, std::string& text)
{
  const platform::UniqueDescriptor file = open_source_file(path);
  return file.fd >= 0 && load_text_file(file.fd, text);
}

}  // namespace fxlang
