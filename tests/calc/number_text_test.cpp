// Reading, rounding and writing number texts, digit for digit.
#include "number_text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "pow10.h"

namespace xtal {
namespace {

TFormatSettings separatorSettings(char32_t c) {
    TFormatSettings fs;
    fs.setDecimalSeparator(c);
    return fs;
}

const TFormatSettings kDot = separatorSettings(U'.');
const TFormatSettings kComma = separatorSettings(U',');

TEST(StrToFloat, ReadsNumbers) {
    struct Case {
        const char* text;
        Extended expected;
    };
    const Case cases[] = {
        {"36.83333", Extended(3683333) / Extended(100000)},
        {"  430  ", 430.0},
        {"+.5", 0.5},
        {"4.3e2", 430.0},
        {"1E-3", Extended(1) / Extended(1000)},
        {"12e+0001", 120.0},
        {".", 0.0},
        {"-.", -0.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"5.", 5.0},
        {"-441.99996", Extended(-44199996) / Extended(100000)},
        {"0001.5000", 1.5},
        // 19 digits and a power of ten up to 27 are exact: correctly rounded.
        {"1234567890123456789", Extended(1234567890123456789LL)},
        {"9223372036854775807e-27",
         Extended(9223372036854775807LL) / (Extended(1000000000000000000LL) * Extended(1000000000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Extended v = StrToFloat(c.text, kDot);
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(signbit(v), signbit(c.expected));
    }
}

TEST(StrToFloat, AppliesPowersOfTenAsThreeRoundedFactors) {
    // k = 100: 10^(100 mod 32) * 10^(32*3) applied one after the other, each rounded.
    Extended expected = 7;
    expected *= 10000;
    expected *= pow10::kMid[3];  // 1e96L
    EXPECT_EQ(StrToFloat("7e100", kDot), expected);
    // k = -600: divided by 10^24, then 10^64, then 10^512.
    Extended small = 3;
    small /= Extended(1000000000000LL) * Extended(1000000000000LL);  // exact
    small /= pow10::kMid[2];                                         // 1e64L
    small /= pow10::kHigh[1];                                        // 1e512L
    EXPECT_EQ(StrToFloat("3e-600", kDot), small);
    // k <= -5120 (here -4999 and 200 fraction digits) is zero whatever the digits.
    EXPECT_EQ(StrToFloat("0." + std::string(200, '0') + "123e-4999", kDot), 0.0);
    EXPECT_GT(StrToFloat("0.123e-4930", kDot), 0.0);
}

TEST(StrToFloat, RefusesNotNumbersWithTheWholeText) {
    const char* cases[] = {"",     "   ",  "-",   "- 5",    "1,5",     "1.5.",   "1 2",
                           "0x10", "\t5",  "5\t", "1e5000", "1e4999",  "+-5",    "e5",
                           "1e5e", "1 e5", "١",   "5 .",    "1e-5000", "1e-5119"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Extended value = 7;
        EXPECT_FALSE(TryStrToFloat(text, value, kDot));
        EXPECT_EQ(value, 7);
        try {
            StrToFloat(text, kDot);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(text) + "' is not a valid floating point value");
        }
    }
}

TEST(StrToFloat, FollowsTheDecimalSeparator) {
    EXPECT_EQ(StrToFloat("36,83333", kComma), StrToFloat("36.83333", kDot));
    EXPECT_THROW(StrToFloat("36.83333", kComma), EConvertError);
    EXPECT_THROW(StrToFloat("36,83333", kDot), EConvertError);
    // A separator outside ASCII (Arabic decimal separator) is matched as one character.
    const TFormatSettings arabic = separatorSettings(U'\u066B');
    EXPECT_EQ(StrToFloat("2\u066B5", arabic), 2.5);
    EXPECT_THROW(StrToFloat("2.5", arabic), EConvertError);
}

TEST(StoreDouble, OverflowsBeyondTheLargestDouble) {
    EXPECT_THROW(readDouble("1e309", kDot), EOverflow);
    EXPECT_THROW(readDouble("-1e500", kDot), EOverflow);
    try {
        readDouble("1e500", kDot);
        ADD_FAILURE();
    } catch (const EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_EQ(readDouble("1.7976931348623157e308", kDot), std::numeric_limits<double>::max());
    // Too small for a double: zero or a subnormal, no error.
    EXPECT_EQ(readDouble("1e-400", kDot), 0.0);
    EXPECT_EQ(readDouble("4.9406564584124654e-324", kDot),
              std::numeric_limits<double>::denorm_min());
}

TEST(RoundTo, ThreeDecimalsTiesToEven) {
    struct Case {
        double value;
        double expected;
    };
    const Case cases[] = {
        {440.0625, 440.062},  {440.1875, 440.188},
        {440.0005, 440.0},    {440.0015, 440.002},
        {-441.99996, -442.0}, {441.99996, 442.0},
        {0.0005, 0.001},      {0.0015, 0.002},  // both doubles lie above the tie
        {0.0625, 0.062},      {-0.0625, -0.062},
        {408.6005, 408.601},  // the product by 1000 must not be rounded to double first
        {430.00044, 430.0},   {1e300, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<double>(RoundTo(c.value, -3)), c.expected);
    }
}

TEST(RoundTo, IgnoresTheCallersRoundingMode) {
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        // Compared in extended: storing to double would use the caller's mode.
        EXPECT_EQ(RoundTo(440.0625, -3), Extended(440062) * (Extended(1) / Extended(1000)));
        EXPECT_EQ(RoundTo(440.1875, -3), Extended(440188) * (Extended(1) / Extended(1000)));
        EXPECT_EQ(StrToFloat("36.83333", kDot), Extended(3683333) / Extended(100000));
        EXPECT_EQ(std::fegetround(), mode);  // restored afterwards
    }
    std::fesetround(saved);
}

TEST(FloatToStr, WritesGeneralFormat) {
    struct Case {
        Extended value;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1000.0, "1000"},
        {0.001, "0.001"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.6e15, "1.6E15"},
        {999999999999999.9, "1E15"},
        {999999999999999.0, "999999999999999"},
        {452.7, "452.7"},
        {442.0, "442"},
        {-431.3, "-431.3"},
        {439.999, "439.999"},
        {1234567890123.456, "1234567890123.46"},
        {1.60000000000001e15, "1.60000000000001E15"},
        {1e100, "1E100"},
        {-1.5e-300, "-1.5E-300"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {0.1, "0.1"},
        {123456789012345678.0, "1.23456789012346E17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value, kDot), c.expected);
    }
    EXPECT_EQ(FloatToStr(431.3, kComma), "431,3");
    EXPECT_EQ(FloatToStr(1.6e15, kComma), "1,6E15");
}

// The 15 digits are the exact 18-digit expansion (ties to even) cut at the 16th digit.
// std::to_chars with a precision is exact with ties to even, so it is an independent
// source for the 18 digits; the text written must read back as that 15-digit decimal.
std::string oracle15(double x) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
    *r.ptr = 0;
    std::string digits;
    for (const char* p = buf; *p && *p != 'e'; ++p) {
        if (*p != '.') digits += *p;
    }
    int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
    // Cut to 15 with the 16th digit deciding, carrying as needed.
    const bool up = digits[15] >= '5';
    std::string d15 = digits.substr(0, 15);
    if (up) {
        int i = 14;
        while (i >= 0 && d15[i] == '9') d15[i--] = '0';
        if (i < 0) {
            d15 = "1" + d15.substr(0, 14);
            ++exp10;
        } else {
            ++d15[i];
        }
    }
    return (x < 0 ? "-" : "") + d15.substr(0, 1) + "." + d15.substr(1) + "e" +
           std::to_string(exp10);
}

double parseStd(const std::string& s) {
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

TEST(FloatToStr, MatchesExactExpansionOnRandomDoubles) {
    std::mt19937_64 rng(20261215);
    std::uniform_int_distribution<uint64_t> bits;
    std::uniform_real_distribution<double> band(-1000.0, 1000.0);
    for (int i = 0; i < 200000; ++i) {
        double x;
        if (i % 2) {
            const uint64_t b = bits(rng);
            std::memcpy(&x, &b, sizeof x);
            if (!std::isfinite(x) || x == 0) continue;
        } else {
            x = static_cast<double>(RoundTo(band(rng), -3));
        }
        std::string text = FloatToStr(x, kDot);
        for (auto& ch : text) {
            if (ch == 'E') ch = 'e';
        }
        const std::string want = oracle15(x);
        if (parseStd(text) != parseStd(want)) {
            ADD_FAILURE() << "x=" << x << " wrote " << text << " want " << want;
            break;
        }
    }
}

TEST(FloatToStr, RoundTripsRoundedValuesToThreeDecimals) {
    // Every result the calculation shows is RoundTo(-3) of a double below 10^12 and must
    // read as the value with at most three decimals and no trailing zeros.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> thousandths(-999999999999LL, 999999999999LL);
    for (int i = 0; i < 100000; ++i) {
        const int64_t n = thousandths(rng);
        const double x = static_cast<double>(RoundTo(static_cast<double>(n) / 1000.0, -3));
        std::string expected = std::to_string(std::llabs(n) / 1000);
        int frac = static_cast<int>(std::llabs(n) % 1000);
        if (frac) {
            char f[8];
            std::snprintf(f, sizeof f, ".%03d", frac);
            std::string fs = f;
            while (fs.back() == '0') fs.pop_back();
            expected += fs;
        }
        if (n < 0) expected = "-" + expected;
        if (FloatToStr(x, kDot) != expected) {
            ADD_FAILURE() << n << " wrote " << FloatToStr(x, kDot);
            break;
        }
    }
}

// The shortcut the calculation uses to write rounded results must give the very text the
// general writing gives, at every magnitude and on both sides of its 10^12 limit.
TEST(FloatToStr, RoundedShortcutWritesTheSameText) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> exponent(-7.0, 17.0);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    const double edges[] = {
        0.0, -0.0, 0.0004, 0.0005, 0.0015, 999.9995, 1e12 - 0.001, 1e12, 999999999999.9995, 1e15};
    std::vector<double> values(std::begin(edges), std::end(edges));
    for (int i = 0; i < 300000; ++i) {
        const double v = mantissa(rng) * std::pow(10.0, std::floor(exponent(rng)));
        values.push_back(i % 2 ? -v : v);
    }
    for (const double v : values) {
        Extended n = 0;
        const double rounded = static_cast<double>(RoundTo3(v, n));
        char a[kFloatTextMax], b[kFloatTextMax];
        const std::string shortcut(a, FloatToStrRounded3(rounded, n, a, kComma));
        const std::string general(b, FloatToStr(rounded, b, kComma));
        if (shortcut != general) {
            ADD_FAILURE() << "v=" << v << " shortcut " << shortcut << " general " << general;
            break;
        }
    }
}

TEST(FormatSettings, SeparatorFallsBackToFullStop) {
    TFormatSettings fs;
    fs.setDecimalSeparator(0);
    EXPECT_EQ(fs.separator(), ".");
    fs.setDecimalSeparator(U',');
    EXPECT_EQ(fs.separator(), ",");
}

// A separator that would corrupt a row a program reads back is refused, with the reason.
TEST(FormatSettings, SeparatorsThatCorruptRowsAreRefused) {
    struct Case {
        char32_t c;
        const char* fault;  // nullptr: allowed
    };
    const Case cases[] = {
        {U'.', nullptr},
        {U',', nullptr},
        {U';', nullptr},
        {U'\'', nullptr},
        {U'\u066B', nullptr},
        {U'\u00B7', nullptr},
        {U'0', "a digit"},
        {U'9', "a digit"},
        {U'+', "a sign"},
        {U'-', "a sign"},
        {U'e', "an exponent letter"},
        {U'E', "an exponent letter"},
        {U' ', "a blank"},
        {U'\u00A0', "a blank"},
        {U'\u2009', "a blank"},
        {U'\u2028', "a blank"},
        {U'\u202F', "a blank"},
        {U'\u3000', "a blank"},
        {U'\t', "a control character"},
        {U'\n', "a control character"},
        {U'\0', "a control character"},
        {U'\x1B', "a control character"},
        {U'\x7F', "a control character"},
        {U'\u0085', "a control character"},
        {U'\u009F', "a control character"},
        {0xD800, "no character"},
        {0x110000, "no character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        const char* fault = decimalSeparatorFault(c.c);
        EXPECT_EQ(fault ? std::string(fault) : "(allowed)", c.fault ? c.fault : "(allowed)");
    }
}

TEST(FormatSettings, LocaleSeparatorComesFromTheEnvironment) {
    // C/POSIX is always present and gives the full stop; other locales may not be
    // installed on a build machine, so only what is there is checked.
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(localeDecimalSeparator(), U'.');
    setenv("LC_ALL", "no_such_locale.UTF-8", 1);
    EXPECT_EQ(localeDecimalSeparator(), U'.');
    if (old) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
}

TEST(ErrorBox, AppendsFullStopAfterCharactersAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Floating point overflow", "Floating point overflow."},
        {"'x' is not a valid floating point value", "'x' is not a valid floating point value."},
        {"ends with stop.", "ends with stop."},
        {"ends with comma,", "ends with comma,"},
        {"ends with quote'", "ends with quote'"},
        {"Invalid file name - /a/b.txt", "Invalid file name - /a/b.txt."},
        {"I/O error 21", "I/O error 21."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace xtal
