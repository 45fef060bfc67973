/*
 * Checks encodeBase64 and decodeBase64 in both directions, first against a table of known texts,
 * then by a round trip over growing prefixes of a string of ascending byte values.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base64.hpp"

using namespace orbisk;

// Every padding case (none, one '=', two '='), high bytes that use '+' and '/', and a NUL inside.
TEST(Base64, EncodesEveryPaddingCaseAndDecodesItBack) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("a\0b", 3), "YQBi"},
        {std::string("\xff", 1), "/w=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeBase64(c.bytes), c.text) << c.text;
        EXPECT_EQ(decodeBase64(c.text), c.bytes) << c.text;
    }
    std::string every;
    for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
    // The lengths 0, 85, 170 and 255 leave remainders 0, 1, 2 and 0 modulo 3, so long inputs meet
    // each padding case too.
    for (std::size_t length = 0; length <= every.size(); length += 85) {
        EXPECT_EQ(decodeBase64(encodeBase64(every.substr(0, length))), every.substr(0, length));
    }
}
