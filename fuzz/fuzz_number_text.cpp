// Fuzzes reading, rounding and writing number texts under several decimal separators.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "errors.h"
#include "number_text.h"

namespace {

bool tryRead(const std::string& text, const xtal::TFormatSettings& fs, xtal::Extended& v) {
    try {
        v = xtal::StrToFloat(text, fs);
        return true;
    } catch (const xtal::EConvertError&) {
        return false;
    }
}

std::string trimBlanks(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char32_t kSeparators[] = {U'.', U',', U'\u066B', U' ', U'e'};
    xtal::TFormatSettings fs;
    fs.setDecimalSeparator(kSeparators[data[0] % 5]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    xtal::Extended v = 0;
    const bool accepted = tryRead(text, fs, v);
    // Blanks around a text never change whether or what it reads as. (With a blank as the
    // decimal separator blanks belong to the number, so the invariant does not apply.)
    if (fs.DecimalSeparator != U' ') {
        xtal::Extended a = 0, b = 0;
        const bool trimmedOk = tryRead(trimBlanks(text), fs, a);
        const bool paddedOk = tryRead("  " + text + "  ", fs, b);
        if (trimmedOk != accepted || paddedOk != accepted) abort();
        if (accepted && (a != v || b != v)) abort();
    }
    if (!accepted) return 0;

    // Rounding and writing never fail; writing a stored value, reading it back and
    // writing again gives the same text.
    try {
        const double d = xtal::storeDouble(v);
        const double r = static_cast<double>(xtal::RoundTo(d, -3));
        const std::string once = xtal::FloatToStr(r, fs);
        if (fs.DecimalSeparator == U'.' || fs.DecimalSeparator == U',') {
            const std::string twice = xtal::FloatToStr(xtal::readDouble(once, fs), fs);
            if (once != twice) abort();
        }
        (void)xtal::FloatToStr(d, fs);
    } catch (const xtal::EOverflow&) {
        // Only the store can overflow, and only for magnitudes beyond the largest double.
        const xtal::Extended largest = std::numeric_limits<double>::max();
        if (!(v > largest || v < -largest)) abort();
    }
    return 0;
}
