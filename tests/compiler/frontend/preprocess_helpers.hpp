#pragma once

#include <string>

#include "compiler/frontend/preprocessor.hpp"

namespace fxlang::test_support {

struct run_result {
  bool ok = false;
  std::string output;
  std::string messages;
};

inline run_result preprocess(const std::string& text, const std::wstring& name = L"t.fx") {
  fx_preprocessor preprocessor;
  run_result result;
  result.ok = preprocessor.process_text(text, name);
  result.output = preprocessor.output;
  result.messages = preprocessor.messages;
  return result;
}

// The output of a text named t.fx without its opening file marker, the final line feed of
// the call and the line feed of the last line.
inline std::string body(const std::string& text) {
  const std::string marker = "#line 1 \"t.fx\"\n";
  std::string output = preprocess(text).output;
  if (output.compare(0, marker.size(), marker) == 0) output.erase(0, marker.size());
  for (int i = 0; i < 2 && !output.empty() && output.back() == '\n'; ++i) output.pop_back();
  return output;
}

// The piece written count times in a row, for deeply nested inputs.
inline std::string repeated(const std::string& piece, int count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

}  // namespace fxlang::test_support
