/*
 * Runs a table of names through AddressSegment, which percent-encodes a file name byte by byte
 * into one segment of an address.
 */
#include "core/address_segment.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AddressSegment, KeepsUnreservedBytesAndEncodesEveryOtherOne)
{
    const struct {
        // A std::string because the NUL case needs an explicit length; a plain literal would end
        // at its zero byte.
        std::string name;
        const char* segment;
    } cases[] = {
        {"Plain-name_1.0~x.ini", "Plain-name_1.0~x.ini"},
        {"Blue Stripes.ini", "Blue%20Stripes.ini"},
        {"No #1?.ini", "No%20%231%3F.ini"},
        {"100%.ini", "100%25.ini"},
        {"Grün.ini", "Gr%C3%BCn.ini"},
        {"a/b+c&d=e;f:g@h.ini", "a%2Fb%2Bc%26d%3De%3Bf%3Ag%40h.ini"},
        {std::string("nul\0.ini", 8), "nul%00.ini"},
        {"\xff", "%FF"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressSegment(c.name), c.segment) << c.name;
}

}  // namespace
