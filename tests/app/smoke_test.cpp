/*
 * Runs the built program with --version through a pipe and compares its first line, newline
 * included.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

TEST(ProgramEntry, PrintsVersion)
{
    FILE* pipe = popen(CORVANTA_BINARY_DIR "/corvanta --version", "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(std::string(line), "0.7.1-beta.6\n");
}
