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

  const std::string& str() const { return name_ ? *name_ : no_name(); }
  operator const std::string&() const { return str(); }
  bool empty() const { return name_ == nullptr; }

  // Equal names are one kept name; every empty name is the null pointer.
  friend bool operator==(const source_file& a, const source_file& b) { return a.name_ == b.name_; }
  friend bool operator==(const source_file& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const source_file& a, const char* b) { return a.str() == b; }

 private:
  // A function's static, so that positions in other files' static objects never read an empty
  // name before it is made.
  static const std::string& no_name();
  const std::string* name_ = nullptr;
};

}  // namespace fxlang
