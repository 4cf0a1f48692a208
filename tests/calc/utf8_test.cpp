// The one UTF-8 decoder and encoder: the edges of well-formed UTF-8 that every reader of
// text (display texts, the finder's files, the separator option) relies on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "utf8.h"

namespace xtal {
namespace {

// Pins down which byte sequences count as UTF-8 and what they decode to. decodeUtf8 reads one
// sequence at a given position, singleUtf8CodePoint accepts a text only if it is exactly one
// character, and isUtf8 judges a whole text; the last test feeds encodeUtf8 back into the decoder.
// Byte escapes spell out the malformed inputs. This constant is built by count because a "\0"
// literal converted to a string would come out empty.
const std::string kNul(1, '\0');

// A sequence is refused if it is longer than its value needs, encodes a surrogate, passes U+10FFFF
// or lacks a continuation byte. For instance E0 9F BF would give 0x7FF, which fits in two bytes,
// while E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC.
TEST(Utf8, DecodesWellFormedSequencesOnly) {
    struct Case {
        const char* name;
        std::string in;
        char32_t cp;      // 0 and len 0: no sequence starts here
        // The length tells failure from success: NUL also decodes to 0, but with length 1.
        std::size_t len;
    };
    // clang-format off
    const Case cases[] = {
        {"ASCII", "A", U'A', 1},
        {"NUL", kNul, 0, 1},
        {"DEL", "\x7F", 0x7F, 1},
        {"least of two bytes", "\xC2\x80", 0x80, 2},
        {"most of two bytes", "\xDF\xBF", 0x7FF, 2},
        {"overlong full stop", "\xC0\xAE", 0, 0},
        {"overlong of two bytes", "\xC1\xBF", 0, 0},
        {"least of three bytes", "\xE0\xA0\x80", 0x800, 3},
        {"overlong of three bytes", "\xE0\x9F\xBF", 0, 0},
        {"last before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        {"first surrogate", "\xED\xA0\x80", 0, 0},
        {"last surrogate", "\xED\xBF\xBF", 0, 0},
        {"first after the surrogates", "\xEE\x80\x80", 0xE000, 3},
        {"most of three bytes", "\xEF\xBF\xBF", 0xFFFF, 3},
        {"least of four bytes", "\xF0\x90\x80\x80", 0x10000, 4},
        {"overlong of four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte above U+10FFFF", "\xF5\x80\x80\x80", 0, 0},
        {"five-byte form", "\xF8\x88\x80\x80\x80", 0, 0},
        {"FE", "\xFE", 0, 0},
        {"FF", "\xFF", 0, 0},
        {"lone continuation byte", "\x80", 0, 0},
        {"truncated two", "\xC3", 0, 0},
        {"truncated three", "\xE2\x82", 0, 0},
        {"truncated four", "\xF0\x9F\x98", 0, 0},
        {"second byte no continuation", "\xC3(", 0, 0},
        {"third byte no continuation", "\xE2\x82(", 0, 0},
        {"fourth byte no continuation", "\xF0\x9F\x98(", 0, 0},
        {"followed by more", "\xE2\x82\xAC" "5", 0x20AC, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Char got = decodeUtf8(c.in, 0);
        EXPECT_EQ(got.cp, c.cp);
        EXPECT_EQ(got.len, c.len);
        // The same sequence further into a text.
        const std::string later = "ab" + c.in;
        // The length counts from the given position, not from the start of the text.
        EXPECT_EQ(decodeUtf8(later, 2).len, c.len);
        if (c.len > 1) {  // without its last byte, a sequence is none
            EXPECT_EQ(decodeUtf8(std::string_view(c.in).substr(0, c.len - 1), 0).len, 0u);
        }
    }
}

TEST(Utf8, OneCodePointOrNone) {
    struct Case {
        std::string in;
        char32_t cp;
    };
    // 0 stands for no single character: empty, more than one, or malformed. A text holding just
    // NUL gives 0 too, so a caller cannot tell it from a refusal.
    const Case cases[] = {
        {",", U','},          {"\xC2\xB7", 0xB7},    {"\xD9\xAB", 0x66B},   {"", 0},
        {",,", 0},            {"\xC2\xB7x", 0},       {"\xC0\xAE", 0},       {"\xED\xA0\x80", 0},
        {"\xC2", 0},          {kNul, 0},    {"\xF4\x90\x80\x80", 0},
    };
    for (const Case& c : cases) {
        // PrintToString escapes the malformed bytes and the NUL, so the trace stays readable.
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(singleUtf8CodePoint(c.in), c.cp);
    }
}

TEST(Utf8, WholeTexts) {
    struct Case {
        std::string in;
        bool utf8;
    };
    // An empty text counts as UTF-8. The lone E9 would open a three-byte sequence but the text
    // ends there, and each half of the surrogate pair is refused by itself.
    const Case cases[] = {
        {"", true},
        {"36.8 MHz", true},
        {"caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x93\xBB", true},
        {"caf\xE9", false},                // Windows-1252
        {"\xEF\xBB\xBF" "36.8", true},      // a byte-order mark is a character
        {"36.8\xE2\x82", false},           // cut at the end
        {"\xED\xA0\x80\xED\xB0\x80", false},  // a surrogate pair (CESU-8)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(isUtf8(c.in), c.utf8);
    }
}

TEST(Utf8, EncodesTheEdgesAndDecodesEveryScalarValueBack) {
    struct Case {
        char32_t cp;
        std::string utf8;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        // Four bytes hold the longest form. The encoder's returned length marks the end, since a
        // full buffer has no room for a terminator.
        char out[4] = {};
        const std::size_t len = encodeUtf8(c.cp, out);
        EXPECT_EQ(std::string(out, len), c.utf8);
    }
    // Covers the 1,112,064 scalar values; the 2,048 surrogates are skipped because the decoder
    // refuses them.
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char out[4] = {};
        const std::size_t len = encodeUtf8(cp, out);
        const Utf8Char back = decodeUtf8(std::string_view(out, len), 0);
        // ASSERT ends the test at the first mismatch, where EXPECT could report over a million.
        ASSERT_EQ(back.cp, cp);
        ASSERT_EQ(back.len, len);
    }
}

}  // namespace
}  // namespace xtal
