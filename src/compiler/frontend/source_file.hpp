#pragma once

#include <string>
#include <string_view>

namespace fxlang {

// The name of the file a source position lies in. Positions are copied with every token and
// expression, so each name is kept once for the whole process and positions copy a pointer.
class source_file {
 public:
  source_file() = default;
  source_file(std::string_view name);
  source_file(const std::string& name) : source_file(std::string_view(name)) {}
  source_file(const char* name) : source_file(std::string_view(name)) {}

  const std::string& str() const { return *name_; }
  operator const std::string&() const { return *name_; }
  bool empty() const { return name_->empty(); }

  // Equal names are one kept name.
  friend bool operator==(const source_file& a, const source_file& b) { return a.name_ == b.name_; }
  friend bool operator==(const source_file& a, const std::string& b) { return *a.name_ == b; }
  friend bool operator==(const source_file& a, const char* b) { return *a.name_ == b; }

 private:
  static const std::string no_name;
  const std::string* name_ = &no_name;
};

}  // namespace fxlang
