/*
 * Checks that source_file values built from equal text compare equal and share one stored string
 * across threads, and that an empty name equals the default value.
 */
#include "compiler/frontend/source_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace fxlang {
namespace {

TEST(SourceFile, EqualNamesAreOneNameOnEveryThread) {
  const source_file first("shaders/Effect.fx");
  source_file other_thread;
  // Joining at once finishes the write to other_thread before the comparisons read it.
  std::thread([&] { other_thread = source_file(std::string("shaders/Effect.fx")); }).join();
  EXPECT_EQ(first, other_thread);
  EXPECT_EQ(&first.str(), &other_thread.str());
  EXPECT_EQ(first, "shaders/Effect.fx");
  EXPECT_FALSE(first == source_file("shaders/Other.fx"));

  EXPECT_TRUE(source_file().empty());
  EXPECT_EQ(source_file(""), source_file());
  EXPECT_EQ(source_file().str(), "");
}

}  // namespace
}  // namespace fxlang
