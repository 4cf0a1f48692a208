// The crystal list's code page: every byte as its Windows-1252 character in UTF-8.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "crystal_list.h"

namespace xtal {
namespace {

// Decodes one UTF-8 sequence that must span the whole text; -1 when it is not exactly one
// well-formed code point.
long decodeOne(const std::string& s) {
    if (s.empty()) return -1;
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : 0;
    if (len == 0 || s.size() != len) return -1;
    long cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : (b0 & 0x0F);
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b >> 6) != 0x2) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    const long minCp = len == 1 ? 0 : len == 2 ? 0x80 : 0x800;  // no overlong forms
    return cp < minCp ? -1 : cp;
}

TEST(Cp1252, NamedBytes) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    const Case cases[] = {
        {'5', "5"},
        {'.', "."},
        {0x1A, "\x1A"},
        {0x80, "\xE2\x82\xAC"},  // euro sign
        {0x81, "\xC2\x81"},      // undefined in 1252: C1 control of the same value
        {0x8A, "\xC5\xA0"},      // S caron
        {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"},
        {0x90, "\xC2\x90"},
        {0x96, "\xE2\x80\x93"},  // en dash
        {0x99, "\xE2\x84\xA2"},  // trade mark
        {0x9D, "\xC2\x9D"},
        {0x9F, "\xC5\xB8"},  // Y diaeresis
        {0xA0, "\xC2\xA0"},  // no-break space: from here on the Latin-1 characters
        {0xB0, "\xC2\xB0"},  // degree sign
        {0xBB, "\xC2\xBB"},
        {0xBF, "\xC2\xBF"},
        {0xEF, "\xC3\xAF"},
        {0xFF, "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
    }
    EXPECT_EQ(cp1252ToUtf8(std::string("\0", 1)), std::string("\0", 1));
}

// Every byte is one character, no two bytes share one, and nothing is lost or replaced.
TEST(Cp1252, EveryByteIsItsOwnCharacter) {
    std::set<long> seen;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const long cp = decodeOne(cp1252ToUtf8(std::string(1, static_cast<char>(b))));
        ASSERT_GE(cp, 0);
        EXPECT_NE(cp, 0xFFFD);
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(cp, b);
        }
        EXPECT_TRUE(seen.insert(cp).second);
    }
}

TEST(Cp1252, TextsKeepTheirOrder) {
    EXPECT_EQ(cp1252ToUtf8(""), "");
    EXPECT_EQ(cp1252ToUtf8("36.83333"), "36.83333");
    // clang-format off
    EXPECT_EQ(cp1252ToUtf8("\xEF\xBB\xBF" "36.8"), "\xC3\xAF\xC2\xBB\xC2\xBF" "36.8");  // "ï»¿36.8"
    EXPECT_EQ(cp1252ToUtf8("4\xB0" "5 \x80"), "4\xC2\xB0" "5 \xE2\x82\xAC");
    // clang-format on
    std::string out = "x";
    appendCp1252AsUtf8(out, "\xE9t\xE9");
    EXPECT_EQ(out, "x\xC3\xA9t\xC3\xA9");
}

}  // namespace
}  // namespace xtal
