// Number texts: reading a number from what the user typed, rounding a result to three
// decimals and writing it back, with the user's decimal separator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "extended.h"

namespace xtal {

// The process's number format: only the decimal separator matters here. It is one
// character (a Unicode code point, kept UTF-8 encoded for matching and writing).
struct TFormatSettings {
    char32_t DecimalSeparator = U'.';
    char sepUtf8[4] = {'.', 0, 0, 0};
    unsigned char sepLen = 1;

    void setDecimalSeparator(char32_t c);
    std::string_view separator() const { return {sepUtf8, sepLen}; }
};

// The one record shared by every caller, filled at start-up from the user's locale.
extern TFormatSettings FormatSettings;

// The locale's decimal separator (LC_ALL, LC_NUMERIC, LANG, through the C library's
// locale data): one character, or "." when the locale gives none or a longer one.
char32_t localeDecimalSeparator();

// The name of the locale localeDecimalSeparator reads: LC_ALL, LC_NUMERIC or LANG, the first
// that is set, else "C".
std::string localeNumericName();

// Why `c` cannot be the decimal separator of rows that people and programs read back, or
// nullptr when it can be. A digit, a sign or an exponent letter would read as part of the
// number ("28e7" for 28.7), a blank or a control character (a tab, a line end) would split
// the row: "a digit", "a sign", "an exponent letter", "a blank", "a control character".
const char* decimalSeparatorFault(char32_t c);

// Reads a number; throws EConvertError "'<text>' is not a valid floating point value".
Extended StrToFloat(std::string_view text, const TFormatSettings& fs = FormatSettings);

// StrToFloat without the error: false when the text is no number, `value` then unchanged.
// For asking whether a text reads without building a message that quotes all of it.
bool TryStrToFloat(std::string_view text, Extended& value,
                   const TFormatSettings& fs = FormatSettings);

// Stores an extended value as a double, rounded to nearest; throws EOverflow
// "Floating point overflow" when the magnitude lies beyond the largest double.
double storeDouble(Extended value);

// StrToFloat followed by storeDouble, the way every input of the calculation is read.
double readDouble(std::string_view text, const TFormatSettings& fs = FormatSettings);

// Rounds to a multiple of 10^digit (digit from -20 to 20), ties to even, in extended
// precision whatever the caller's rounding mode.
Extended RoundTo(Extended value, int digit);

// RoundTo(value, -3), also giving the integer n (value rounded to thousandths) it used.
Extended RoundTo3(Extended value, Extended& thousandths);

// FloatToStr(rounded) for a result of RoundTo3 stored as double, written from its
// thousandths: the same text, several times faster (a list run writes millions of them).
std::size_t FloatToStrRounded3(double rounded, Extended thousandths, char* out,
                               const TFormatSettings& fs = FormatSettings);

// Writes a number in the general format with 15 significant digits.
std::string FloatToStr(Extended value, const TFormatSettings& fs = FormatSettings);

// The same into a caller's buffer of at least kFloatTextMax bytes; returns the length.
inline constexpr std::size_t kFloatTextMax = 32;
std::size_t FloatToStr(Extended value, char* out, const TFormatSettings& fs = FormatSettings);

}  // namespace xtal
