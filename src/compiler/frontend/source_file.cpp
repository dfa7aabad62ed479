#include "compiler/frontend/source_file.hpp"

#include <mutex>
#include <unordered_set>

namespace fxlang {

const std::string& source_file::no_name()
{
  static const std::string name;
  return name;
}

// Compiles on other threads name files too. The names are never freed: a process reads a
// bounded set of effect files, and a position may outlive any one compile.
source_file::source_file(std::string_view name)
{
  if (name.empty()) return;
  static std::mutex lock;
  static auto& names = *new std::unordered_set<std::string>();
  const std::lock_guard<std::mutex> guard(lock);
  name_ = &*names.emplace(name).first;
}

}  // namespace fxlang
