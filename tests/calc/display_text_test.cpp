// Texts from the input as messages show them: escapes, broken UTF-8, long texts shortened.
#include "display_text.h"

#include <gtest/gtest.h>

#include <string>

#include "errors.h"

namespace xtal {
namespace {

using namespace std::string_literals;

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

TEST(DisplayText, EscapesControlsAndBrokenUtf8) {
    struct Case {
        const char* name;
        std::string in;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "36.83333", "36.83333"},
        {"empty", "", ""},
        {"valid UTF-8 stays", "36,8 \u20ac \u03a9 \u203a \U0001F4FB",
         "36,8 \u20ac \u03a9 \u203a \U0001F4FB"},
        {"backslash stays", "C:\\x1b", "C:\\x1b"},
        {"clear screen", "\x1b[2J", "\\x1b[2J"},
        {"C escapes", "\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
        {"NUL inside",
         "1\0"
         "2"s,
         "1\\02"},
        {"other C0 and DEL", "\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"C1 controls (CSI, NEL)", "\u009b2J\u0085", "\\u009b2J\\u0085"},
        {"first and last C1", "\u0080\u009f\u00a0", "\\u0080\\u009f\u00a0"},
        {"stray bytes",
         "\xff\xfe"
         "1",
         "\\xff\\xfe1"},
        {"lone continuation", "\x80", "\\x80"},
        {"truncated at the end", "1\xe2\x82", "1\\xe2\\x82"},
        {"truncated before ASCII",
         "\xe2"
         "A",
         "\\xe2A"},
        {"overlong full stop", "\xc0\xae", "\\xc0\\xae"},
        {"overlong 3 bytes", "\xe0\x80\xae", "\\xe0\\x80\\xae"},
        {"overlong 4 bytes", "\xf0\x80\x80\xae", "\\xf0\\x80\\x80\\xae"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"lead byte F5", "\xf5\x80", "\\xf5\\x80"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message; EXPECT_EQ does not stop the loop, so the later rows
        // still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayText(c.in), c.shown);
    }
}

// The limit counts input characters and leaves out the marker, so the 201-character row comes out
// as 218: 100 + 18 for the marker + 100. The number in the marker is the length of the whole text,
// not of the part left out.
TEST(DisplayText, ShortensLongTextsInTheMiddle) {
    const std::string a100 = std::string(100, 'a'), z100 = std::string(100, 'z');
    struct Case {
        const char* name;
        std::string in;
        std::size_t maxChars;
        std::string shown;
    };
    // The front keeps maxChars / 2 characters and the end keeps the rest, so a limit of 5 splits
    // into 2 and 3. An escape such as \x1b fills four places on screen but counts as the one input
    // character it stands for. The megabyte row counts 1048576 + 200 = 1048776.
    const Case cases[] = {
        {"200 characters stay", std::string(200, '7'), 200, std::string(200, '7')},
        {"201 are shortened", a100 + "m" + z100, 200, a100 + "\u2026[201 characters]\u2026" + z100},
        {"a megabyte", a100 + std::string(1 << 20, '7') + z100, 200,
         a100 + "\u2026[1048776 characters]\u2026" + z100},
        {"characters, not bytes", repeat("\u20ac", 300), 200,
         repeat("\u20ac", 100) + "\u2026[300 characters]\u2026" + repeat("\u20ac", 100)},
        {"200 three-byte characters stay", repeat("\u20ac", 200), 200, repeat("\u20ac", 200)},
        {"escapes count as one", repeat("\x1b", 201), 200,
         repeat("\\x1b", 100) + "\u2026[201 characters]\u2026" + repeat("\\x1b", 100)},
        {"broken bytes count as one", repeat("\xff", 250), 200,
         repeat("\\xff", 100) + "\u2026[250 characters]\u2026" + repeat("\\xff", 100)},
        {"a cut never splits a character", "ab\u20ac\u20ac\u20acyz", 4,
         "ab\u2026[7 characters]\u2026yz"},
        {"odd limit: the end keeps one more", "abcdefg", 5, "ab\u2026[7 characters]\u2026efg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayText(c.in, c.maxChars), c.shown);
    }
}

// A message's own line breaks show as breaks; everything in its lines, a line break quoted
// from the input included, shows escaped, and each line is shortened by itself.
TEST(DisplayText, MessageKeepsItsOwnLineBreaksOnly) {
    const std::string a100 = std::string(100, 'a');
    struct Case {
        const char* name;
        Error error;
        std::string message;  // as the error holds it
        std::string shown;
    };
    // The joined message cannot tell a quoted line break from one between lines, so the result
    // depends on how the Error was built: a plain string is one line even with \n inside, while
    // MessageLines gives the breaks that stay. Three empty lines are joined by two breaks.
    const Case cases[] = {
        {"one line quoting a break", Error("'1\n2' is not a valid floating point value"),
         "'1\n2' is not a valid floating point value",
         "'1\\n2' is not a valid floating point value"},
        {"system error", Error(MessageLines{{"System Error.  Code: 1282.", "Connection refused"}}),
         "System Error.  Code: 1282.\nConnection refused",
         "System Error.  Code: 1282.\nConnection refused"},
        {"a line quoting controls",
         Error(MessageLines{{"Cannot open 'a\nb\x1b'", "No such file\r"}}),
         "Cannot open 'a\nb\x1b'\nNo such file\r", "Cannot open 'a\\nb\\x1b'\nNo such file\\r"},
        {"each line shortened by itself",
         Error(MessageLines{{"Head", std::string(300, 'a'), "tail"}}),
         "Head\n" + std::string(300, 'a') + "\ntail",
         "Head\n" + a100 + "\u2026[300 characters]\u2026" + a100 + "\ntail"},
        {"empty lines", Error(MessageLines{{"", "", ""}}), "\n\n", "\n\n"},
        {"a single line", Error(MessageLines{{"x\ty"}}), "x\ty", "x\\ty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored message stays raw and at full length; escaping and shortening appear only in
        // what displayMessage returns.
        EXPECT_EQ(c.error.message(), c.message);
        EXPECT_EQ(displayMessage(c.error), c.shown);
    }
}

}  // namespace
}  // namespace xtal
