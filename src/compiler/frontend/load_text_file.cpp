#include <fstream>
#include <new>
#include <system_error>

#include "compiler/frontend/preprocessor.hpp"

namespace fxlang {

namespace {

// Sizes are handled as 32-bit signed values downstream, and the appended line feed must fit.
constexpr std::streamoff largest_source_file = 0x7FFFFFFE;

}  // namespace

bool load_text_file(const std::filesystem::path& path, std::string& text) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  if (size < 0 || size > largest_source_file || !file) return false;
  try {
    text.assign(static_cast<size_t>(size) + 1, '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  file.read(text.data(), size);
  if (file.gcount() != size) return false;
  text.back() = '\n';
  if (text.size() > 2 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return true;
}

}  // namespace fxlang
