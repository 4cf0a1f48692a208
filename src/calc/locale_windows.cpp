// Windows: the user's decimal separator from the regional settings of Windows.
#include <windows.h>

#include <string>

#include "number_text.h"
#include "utf8.h"

namespace xtal {

char32_t localeDecimalSeparator() {
    // The separator the user set under Region (HKCU\Control Panel\International, sDecimal),
    // at most three UTF-16 units; one character is taken, anything longer gives ".".
    wchar_t sep[8] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8);
    if (n == 2) {  // one unit and the terminating zero
        const char32_t c = sep[0];
        return (c >= 0xD800 && c <= 0xDFFF) ? U'.' : c;
    }
    if (n == 3 && sep[0] >= 0xD800 && sep[0] <= 0xDBFF && sep[1] >= 0xDC00 && sep[1] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(sep[0]) - 0xD800) << 10) +
               (static_cast<char32_t>(sep[1]) - 0xDC00);
    return U'.';
}

std::string localeNumericName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return "C";
    std::string out;
    char buf[4];
    for (const wchar_t* p = name; *p != 0; ++p) {
        // Locale names are ASCII ("de-DE"); anything else is written as it comes.
        out.append(buf, encodeUtf8(static_cast<char32_t>(*p), buf));
    }
    return out;
}

}  // namespace xtal
