/*
 * Hashes "abc" in two pieces, checks the hex digest against the well-known value for the whole,
 * and expects a finished hash to refuse more input.
 */
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Sha256, DigestsInPiecesAsWhole)
{
    platform::Sha256 hash;
    ASSERT_TRUE(hash.Ready());
    ASSERT_TRUE(hash.Update("a", 1));
    ASSERT_TRUE(hash.Update("bc", 2));
    platform::Sha256Digest digest{};
    ASSERT_TRUE(hash.Finish(digest));
    EXPECT_EQ(platform::Sha256DigestHex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(hash.Update("x", 1));  // finished
}
